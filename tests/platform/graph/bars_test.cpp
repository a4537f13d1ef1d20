// Bar and Bar3D: corners in any order, the front filled inside its outline, the side and top
// outlines with e = (3 * depth) div 4.
#include <gtest/gtest.h>

#include <vector>

#include "platform/graph/current_surface.h"
#include "platform/graph/graph.h"
#include "platform/graph/graph_fixture.h"

namespace murvex::testing {
namespace {

class BarTest : public GraphTest {};

TEST_F(BarTest, FillsEdgesIncludedWhateverTheCornerOrder) {
  struct Corners {
    int x1, y1, x2, y2;
  };
  // The same rectangle four times, named by each pair of opposite corners in both orders.
  for (const Corners& c :
       {Corners{2, 1, 5, 3}, Corners{5, 3, 2, 1}, Corners{2, 3, 5, 1}, Corners{5, 1, 2, 3}}) {
    // Without a fresh screen the bar of the round before would satisfy the checks even if this one
    // drew nothing.
    FreshScreen();
    SetFillStyle(SolidFill, Green);
    Bar(c.x1, c.y1, c.x2, c.y2);
    // In the pictures a dot is black and a hex digit is the pixel's colour, so 2 is green. Both
    // corners belong to the bar: columns 2 to 5 and rows 1 to 3.
    EXPECT_TRUE(RegionIs(0, 0, {"........", "..2222..", "..2222..", "..2222..", "........"}))
        << "corners (" << c.x1 << ", " << c.y1 << ") and (" << c.x2 << ", " << c.y2 << ")";
    // Counts the whole surface, so a stray pixel outside the compared region fails too: 4 columns
    // by 3 rows are 12.
    EXPECT_EQ(CountColor(Green), 12);
  }
}

TEST_F(BarTest, IsCutOffAtTheScreenEdges) {
  SetFillStyle(SolidFill, Cyan);
  // These are the ends of the signed 16-bit range. The width between them, 65535, does not fit
  // that range itself, so the corners have to be cut to the screen without 16-bit overflow.
  Bar(-32768, -32768, 32767, 32767);
  EXPECT_EQ(CountColor(Cyan), 640 * 350);
}

struct Bar3DCase {
  const char* name;
  int x1, y1, x2, y2;
  uint16_t depth;
  bool top;
  std::vector<std::string> picture;  // at (0, 2)
};

// Takes the parameter through WithParamInterface because GraphTest already is a test fixture;
// TestWithParam would bring in a second ::testing::Test base.
class Bar3DOutline : public GraphTest, public ::testing::WithParamInterface<Bar3DCase> {};

TEST_P(Bar3DOutline, DrawsTheFrontFilledAndTheEdges) {
  const Bar3DCase& c = GetParam();
  SetFillStyle(SolidFill, Green);
  // No colour is set before this, so the outline comes out in white, the F of the pictures, while
  // the fill style colours only the inside. The first case names its corners in reverse, yet the
  // side must still start from the right edge, x = 6. Without the top, the side's upright at x =
  // 10 still reaches up to y = 3. With depth 0 the side and top fall onto the front and leave a
  // plain framed box.
  Bar3D(c.x1, c.y1, c.x2, c.y2, c.depth, c.top);
  // The picture starts at y = 2, so its fifth row is the front's upper edge at y = 6.
  EXPECT_TRUE(RegionIs(0, 2, c.picture));
}

// Front (2, 6)-(6, 9), depth 4, so e = 3: side to (10, 6) and (10, 3), top back to (6, 3).
INSTANTIATE_TEST_SUITE_P(Edges, Bar3DOutline,
                         ::testing::Values(Bar3DCase{"WithTop",
                                                     6,
                                                     9,
                                                     2,
                                                     6,
                                                     4,
                                                     true,
                                                     {"............",  //
                                                      "......FFFFF.",  //
                                                      "....FF..FFF.",  //
                                                      "...F...F..F.",  //
                                                      "..FFFFF...F.",  //
                                                      "..F222F.FF..",  //
                                                      "..F222FF....",  //
                                                      "..FFFFF.....",  //
                                                      "............"}},
                                           Bar3DCase{"WithoutTop",
                                                     2,
                                                     6,
                                                     6,
                                                     9,
                                                     4,
                                                     false,
                                                     {"............",  //
                                                      "..........F.",  //
                                                      "..........F.",  //
                                                      "..........F.",  //
                                                      "..FFFFF...F.",  //
                                                      "..F222F.FF..",  //
                                                      "..F222FF....",  //
                                                      "..FFFFF.....",  //
                                                      "............"}},
                                           Bar3DCase{"NoDepth",
                                                     2,
                                                     6,
                                                     6,
                                                     9,
                                                     0,
                                                     true,
                                                     {"........",  //
                                                      "........",  //
                                                      "........",  //
                                                      "........",  //
                                                      "..FFFFF.",  //
                                                      "..F222F.",  //
                                                      "..F222F.",  //
                                                      "..FFFFF.",  //
                                                      "........"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A bar less than two pixels high or wide has no inside: its fill must not touch what lies
// around or under the outline.
TEST_F(BarTest, ThinBar3DFillsNothing) {
  SetFillStyle(SolidFill, Cyan);
  // A cyan ground of 12 by 8 pixels, exactly the region compared below, makes any pixel changed
  // beside the outlines visible.
  Bar(0, 0, 11, 7);
  SetFillStyle(SolidFill, Red);
  SetColor(Yellow);
  Bar3D(2, 2, 6, 3, 0, false);   // two rows: outline only
  // The inside runs from one past the upper edge to one before the lower, here from 6 to 4. Bar
  // takes corners in any order, so a fill handed these crossed values would paint rows 4 to 6 and
  // spill onto the ground on both sides of the line.
  Bar3D(2, 5, 6, 5, 0, false);   // one row
  // Here the columns cross: the inside would run from 10 to 9.
  Bar3D(9, 1, 10, 6, 0, false);  // two columns
  EXPECT_TRUE(RegionIs(0, 0,
                       {"333333333333",  //
                        "333333333EE3",  //
                        "33EEEEE33EE3",  //
                        "33EEEEE33EE3",  //
                        "333333333EE3",  //
                        "33EEEEE33EE3",  //
                        "333333333EE3",  //
                        "333333333333"}));
  // Also catches red outside the compared region.
  EXPECT_EQ(CountColor(Red), 0);
}

// The bars of the chart have depth 20: the side rises 15 pixels.
TEST_F(BarTest, Depth20RisesFifteen) {
  // With e = (3 * 20) div 4 = 15, the side's far edge stands at x = 130 + 20 = 150, from y = 300 -
  // 15 = 285 up to 200 - 15 = 185, and the top's back edge starts at x = 100 + 20 = 120.
  Bar3D(100, 200, 130, 300, 20, true);
  EXPECT_EQ(CurrentSurface().At(150, 285), White);  // (right + 20, lower - 15)
  EXPECT_EQ(CurrentSurface().At(150, 185), White);  // (right + 20, upper - 15)
  EXPECT_EQ(CurrentSurface().At(120, 185), White);  // (left + 20, upper - 15)
  // One pixel further right is still background, so the side goes out by exactly 20.
  EXPECT_EQ(CurrentSurface().At(151, 285), Black);
  // One pixel higher is background too, so the rise is 15 and not 16.
  EXPECT_EQ(CurrentSurface().At(150, 184), Black);
}

}  // namespace
}  // namespace murvex::testing
