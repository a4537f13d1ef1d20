// The capacity bar and the stacked free/used bar, drawn by the real main sequence: which faces the
// fills reach, where the slanted edges run, and the fills that are left out on purpose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disk/disk_figures.h"
#include "support/program_run.h"
#include "support/surface_picture.h"

namespace murvex::testing {
namespace {

// Spread over the 200 pixels of a full bar this is 7,288.32 bytes a pixel, with the fraction
// dropped. Each case below keeps this total, so the free bytes alone decide where the stacked bar
// is split: 1,213,952 / 7,288 gives 166 pixels of free block, and the other 243,712 bytes give 33.
constexpr uint64_t kExampleTotal = 1457664;  // bar scale 7,288 bytes a pixel

// What one filled area of the drawing must look like, found from a single pixel inside it. Extent
// and count are both needed: a slanted side fills only part of its box, so a box of the right size
// says nothing about a hole in the fill.
struct FaceCase {
  int seed_x, seed_y;  // a pixel inside the face
  // The colour number, as the digits in the pictures show it: 3 for the capacity bar, 2 for free
  // space, 4 for used space, 0 for background left unfilled.
  uint8_t color;
  // Left, top, right and bottom, all inside the face, so the outline is not part of it: {21, 21,
  // 69, 219} is 49 columns by 199 rows.
  Box box;
  // For a front this is width times height, 49 x 199 = 9,751. A side has the same height in each
  // of its 19 columns and only shifts upward, so its count is 19 x 199 = 3,781 although its box is
  // 212 rows high.
  int pixels;
};

// A small region compared pixel by pixel, for corners and edges where a box and a count would miss
// a slanted line that bends in the wrong place.
struct Picture {
  int x, y;
  // One string for each screen row, starting at (x, y); a digit is the pixel's colour and a dot is
  // background, so the outlines appear as 1.
  std::vector<std::string> rows;
};

struct BarsCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores, as GoogleTest requires.
  const char* name;
  uint64_t free_bytes;
  // Two heights in pixels, then a percentage. The heights are cut down separately and need not add
  // up to 200: the example's 166 and 33 make 199, which puts the stacked bar's base at y = 219,
  // one row above the capacity bar's at 220.
  int64_t free_height, used_height, free_percent;
  std::vector<FaceCase> faces;
  std::vector<Picture> pictures;
};

class CapacityBars : public ::testing::TestWithParam<BarsCase> {};

TEST_P(CapacityBars, FillTheirFaces) {
  const BarsCase& c = GetParam();
  ScriptedHost host = ExampleHost();
  // The disk must be in place before the chart is drawn, as the screen below is a finished
  // picture.
  host.disks[0] = Drive(kExampleTotal, c.free_bytes);

  const Surface screen = ChartScreen(host);

  // The figures are read after the drawing has run and asserted before the faces. ASSERT ends the
  // case at once, so a wrong height is reported as itself and not as a series of misplaced edges;
  // with wrong figures the seeds below could also lie in another face.
  ASSERT_EQ(Figures.FreeBarHeight, c.free_height);
  ASSERT_EQ(Figures.UsedBarHeight, c.used_height);
  ASSERT_EQ(Figures.FreePercent, c.free_percent);
  for (const FaceCase& f : c.faces) {
    // EXPECT lets the loop go on to the remaining faces, so the seed in the trace tells which of
    // them failed.
    SCOPED_TRACE("face at (" + std::to_string(f.seed_x) + ", " + std::to_string(f.seed_y) + ")");
    const Face face = FaceAt(screen, f.seed_x, f.seed_y);
    EXPECT_EQ(face.color, f.color);
    EXPECT_EQ(face.box, f.box);
    EXPECT_EQ(face.pixels, f.pixels);
  }
  for (const Picture& p : c.pictures) EXPECT_TRUE(RegionIs(screen, p.x, p.y, p.rows));
}

// The capacity bar is the same for every drive: cyan front, side and top faces.
const std::vector<FaceCase> kCapacityBar = {
    {45, 100, 3, {21, 21, 69, 219}, 9751},  // front
    {80, 30, 3, {71, 7, 89, 218}, 3781},    // side
    {50, 15, 3, {22, 6, 87, 19}, 681},      // top
};

// Puts the capacity bar's faces in front of the case's own, so a fill of the stacked bar that
// spilled over into the capacity bar would show up whatever the drive.
std::vector<FaceCase> With(std::vector<FaceCase> faces) {
  faces.insert(faces.begin(), kCapacityBar.begin(), kCapacityBar.end());
  return faces;
}

// The corner where the capacity bar's top, side and front faces meet.
const Picture kCapacityCorner = {66,
                                 5,
                                 {
                                     "1111111111111111111111111.",
                                     "3333333333333333333333111.",
                                     "3333333333333333333331331.",
                                     "3333333333333333333313331.",
                                     "3333333333333333331133331.",
                                     "3333333333333333313333331.",
                                     "3333333333333333133333331.",
                                     "3333333333333311333333331.",
                                     "3333333333333133333333331.",
                                     "3333333333331333333333331.",
                                     "3333333333113333333333331.",
                                     "3333333331333333333333331.",
                                     "3333333313333333333333331.",
                                     "3333331133333333333333331.",
                                     "3333313333333333333333331.",
                                     "1111133333333333333333331.",
                                     "3333133333333333333333331.",
                                 }};

// The drives cover an ordinary split, each block shrunk to a line, and a free block too thin for
// its side fill. The inside of a block is one pixel less than its height, as an outline lies at
// both ends: a free height of 166 leaves a front of 49 x 165 = 8,085 pixels, a used height of 33
// leaves 49 x 32 = 1,568. A free height of 2 leaves one pixel, and on the slanted side the one at
// (155, 17) touches its unfilled neighbours only at the corners, so it is expected as a face of
// its own.
INSTANTIATE_TEST_SUITE_P(
    Drives, CapacityBars,
    ::testing::Values(
        // The example drive: free front (100, 20)-(150, 186), used front (100, 186)-(150, 219).
        BarsCase{"Example",
                 1213952,
                 166,
                 33,
                 83,
                 With({
                     {125, 100, 2, {101, 21, 149, 185}, 8085},   // free front
                     {155, 17, 2, {151, 7, 169, 184}, 3135},     // free side
                     {140, 15, 2, {102, 6, 167, 19}, 681},       // stacked top
                     {125, 200, 4, {101, 187, 149, 218}, 1568},  // used front
                     {152, 214, 4, {151, 173, 169, 217}, 608},   // used side
                 }),
                 {kCapacityCorner,
                  // The stacked bar's top face beside the free side face.
                  {146,
                   5,
                   {
                       "1111111111111111111111111.",
                       "2222222222222222222222111.",
                       "2222222222222222222221221.",
                       "2222222222222222222212221.",
                       "2222222222222222221122221.",
                       "2222222222222222212222221.",
                       "2222222222222222122222221.",
                       "2222222222222211222222221.",
                       "2222222222222122222222221.",
                       "2222222222221222222222221.",
                       "2222222222112222222222221.",
                       "2222222221222222222222221.",
                       "2222222212222222222222221.",
                       "2222221122222222222222221.",
                       "2222212222222222222222221.",
                       "1111122222222222222222221.",
                       "2222122222222222222222221.",
                   }},
                  // Where the free block's lower edge meets the used block's side face.
                  {146,
                   176,
                   {
                       "2222122222222222214444441.",
                       "2222122222222222144444441.",
                       "2222122222222211444444441.",
                       "2222122222222144444444441.",
                       "2222122222221444444444441.",
                       "2222122222114444444444441.",
                       "2222122221444444444444441.",
                       "2222122214444444444444441.",
                       "2222121144444444444444441.",
                       "2222114444444444444444441.",
                       "1111144444444444444444441.",
                       "4444144444444444444444441.",
                   }},
                  // The used block's lower edges.
                  {146,
                   208,
                   {
                       "44441444444444444411......",
                       "444414444444444441........",
                       "44441444444444441.........",
                       "4444144444444411..........",
                       "44441444444441............",
                       "4444144444441.............",
                       "444414444411..............",
                       "4444144441................",
                       "444414441.................",
                       "44441411..................",
                       "444411....................",
                       "11111.....................",
                       "..........................",
                   }}}},
        // F = 0: the free block is a line at y = 20; the top and the whole side take the used
        // style.
        BarsCase{"FullDisk",
                 0,
                 0,
                 200,
                 0,
                 With({
                     {140, 15, 4, {102, 6, 167, 19}, 681},
                     {152, 214, 4, {151, 7, 169, 218}, 3781},
                     {125, 100, 4, {101, 21, 149, 219}, 9751},
                 }),
                 {kCapacityCorner,
                  {146,
                   5,
                   {
                       "1111111111111111111111111.",
                       "4444444444444444444444111.",
                       "4444444444444444444441441.",
                       "4444444444444444444414441.",
                       "4444444444444444441144441.",
                       "4444444444444444414444441.",
                       "4444444444444444144444441.",
                       "4444444444444411444444441.",
                       "4444444444444144444444441.",
                       "4444444444441444444444441.",
                       "4444444444114444444444441.",
                       "4444444441444444444444441.",
                       "4444444414444444444444441.",
                       "4444441144444444444444441.",
                       "4444414444444444444444441.",
                       "1111144444444444444444441.",
                       "4444144444444444444444441.",
                   }}}},
        // U = 0: the used block is a line at y = 220; the fill at (152, 214) repaints the free
        // side face in its own style.
        BarsCase{"EmptyDisk",
                 kExampleTotal,
                 200,
                 0,
                 100,
                 With({
                     {125, 100, 2, {101, 21, 149, 219}, 9751},
                     {155, 17, 2, {151, 7, 169, 218}, 3781},
                     {140, 15, 2, {102, 6, 167, 19}, 681},
                 }),
                 {{146,
                   208,
                   {
                       "222212222222222222221.....",
                       "22221222222222222211......",
                       "222212222222222221........",
                       "22221222222222221.........",
                       "2222122222222211..........",
                       "22221222222221............",
                       "2222122222221.............",
                       "222212222211..............",
                       "2222122221................",
                       "222212221.................",
                       "22221211..................",
                       "222211....................",
                       "11111.....................",
                       "..........................",
                   }}}},
        // F = 2 with a FreePercent of 1: no fill at (155, 17), so the one-pixel-high inside of
        // the free side face keeps the background.
        BarsCase{"TwoPixelsFree",
                 2 * 7288,
                 2,
                 198,
                 1,
                 With({
                     {155, 17, 0, {155, 17, 155, 17}, 1},
                     {140, 15, 2, {102, 6, 167, 19}, 681},
                     {152, 214, 4, {151, 9, 169, 218}, 3743},
                     {125, 100, 4, {101, 23, 149, 219}, 9653},
                 }),
                 {{146,
                   5,
                   {
                       "1111111111111111111111111.", "2222222222222222222222111.",
                       "2222222222222222222221..1.", "222222222222222222221.111.",
                       "22222222222222222211.1441.", "222222222222222221..14441.",
                       "22222222222222221.1144441.", "2222222222222211.14444441.",
                       "22222222222221..144444441.", "2222222222221.11444444441.",
                       "222222222211.144444444441.", "2222222221..1444444444441.",
                       "222222221.114444444444441.", "22222211.1444444444444441.",
                       "222221..14444444444444441.", "11111.1144444444444444441.",
                       "2222114444444444444444441.", "1111144444444444444444441.",
                       "4444144444444444444444441.",
                   }}}}),
    [](const auto& p) { return std::string(p.param.name); });

// In the mono scheme every fill is light grey like the outlines, so only the patterns tell the
// faces apart; each face is patterned right up to its far corners, since the pattern pixels a
// fill paints do not stop it.
TEST(CapacityBarsMono, EachFaceTakesItsPattern) {
  ScriptedHost host = ExampleHost();
  // The example drive's split leaves both blocks with front and side faces large enough to hold a
  // patch of 16 by 8 pixels.
  const Surface screen = ChartScreen(host, "/m");

  // clang-format off
  const std::vector<std::string> x_hatch = {
      "7......77......7",
      ".7....7..7....7.",
      "..7..7....7..7..",
      "...77......77...",
      "...77......77...",
      "..7..7....7..7..",
      ".7....7..7....7.",
      "7......77......7",
  };
  // Bands three pixels wide that move one pixel left with each row down, back at their start after
  // eight rows.
  const std::vector<std::string> slash = {
      "777.....777.....",
      "77.....777.....7",
      "7.....777.....77",
      ".....777.....777",
      "....777.....777.",
      "...777.....777..",
      "..777.....777...",
      ".777.....777....",
  };
  // Bands four pixels wide that move one pixel right with each row down, so free and used space
  // differ in both lean and weight.
  const std::vector<std::string> back_slash = {
      "7777....7777....",
      ".7777....7777...",
      "..7777....7777..",
      "...7777....7777.",
      "....7777....7777",
      "7....7777....777",
      "77....7777....77",
      "777....7777....7",
  };
  // clang-format on
  struct {
    const char* face;
    // Each corner is a multiple of 8 across and down. The patterns repeat every 8 pixels in step
    // with the screen, not with the face, so one picture fits wherever its patch lies; a patch
    // moved by another amount would need the picture's rows and columns rotated to match.
    int x, y;
    // Refers to the pictures above without copying them; they must outlive this table.
    const std::vector<std::string>& pattern;
  } patches[] = {
      {"capacity front", 32, 40, x_hatch},  {"capacity side, far end", 72, 192, x_hatch},
      {"capacity top", 48, 8, x_hatch},     {"free front", 104, 96, slash},
      {"free side", 152, 96, slash},        {"stacked top", 120, 8, slash},
      {"used front", 104, 200, back_slash}, {"used side", 152, 192, back_slash},
  };
  for (const auto& p : patches) {
    SCOPED_TRACE(p.face);
    // The dots count as well: a solid fill would fail here just as a wrong pattern would, since
    // the gaps have to be background.
    EXPECT_TRUE(RegionIs(screen, p.x, p.y, p.pattern));
  }
}

}  // namespace
}  // namespace murvex::testing
