// FloodFill: the 4-connected region around the seed as the screen stood, bounded by border pixels
// and the screen's edges, never by the fill's own painting.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/graph/current_surface.h"
#include "platform/graph/fill_pattern_rows.h"
#include "platform/graph/graph.h"
#include "platform/graph/graph_fixture.h"

namespace murvex::testing {
namespace {

class FloodFillTest : public GraphTest {
 protected:
  // A light grey outline around the 16 x 8 pixels from (8, 8) to (23, 15), as MonoScheme draws.
  static void MonoBox() {
    SetColor(LightGray);
    Line(7, 7, 24, 7);
    Line(24, 7, 24, 16);
    Line(24, 16, 7, 16);
    Line(7, 16, 7, 7);
  }
};

class MonoFill : public FloodFillTest, public ::testing::WithParamInterface<PatternCase> {};

// With the fill colour equal to the border colour, every pattern still fills the whole box: the
// pixels it paints do not stop it.
TEST_P(MonoFill, FillsTheWholeFaceInItsPattern) {
  const PatternCase& c = GetParam();
  MonoBox();
  SetFillStyle(SolidFill, Red);
  Bar(20, 9, 22, 10);  // something in the way that is not the border colour
  SetFillStyle(c.pattern, LightGray);
  FloodFill(8, 15, LightGray);
  EXPECT_TRUE(RegionIs(8, 8, PatternPicture(c.rows, 8, 16, '7')));
  EXPECT_TRUE(RegionIs(6, 6, {"....................", ".777777777777777777."}));
}

INSTANTIATE_TEST_SUITE_P(EveryPattern, MonoFill, ::testing::ValuesIn(kPatternsWithBitmaps),
                         [](const auto& info) { return std::string(info.param.name); });

// Pixels of the border colour left by an earlier fill bound the next one like outlines.
TEST_F(FloodFillTest, AnEarlierFillInTheBorderColourBoundsTheNext) {
  MonoBox();
  SetFillStyle(LineFill, LightGray);
  FloodFill(10, 10, LightGray);
  SetFillStyle(SolidFill, Red);
  FloodFill(10, 10, LightGray);  // a hole between two stripes
  EXPECT_TRUE(RegionIs(8, 8,
                       {"7777777777777777",  //
                        "7777777777777777",  //
                        "4444444444444444",  //
                        "4444444444444444",  //
                        "7777777777777777",  //
                        "7777777777777777",  //
                        "................",  //
                        "................"}));
}

TEST_F(FloodFillTest, ASeedOnTheBorderOrOffTheScreenFillsNothing) {
  MonoBox();
  SetFillStyle(SolidFill, Red);
  const uint64_t before = CurrentSurface().version;
  FloodFill(7, 10, LightGray);
  FloodFill(-1, 10, LightGray);
  FloodFill(640, 10, LightGray);
  FloodFill(10, 350, LightGray);
  EXPECT_EQ(CurrentSurface().version, before);
  EXPECT_EQ(CountColor(Red), 0);
}

// Outside the box the region runs to the screen's edges, which bound it; the box's inside is not
// reachable.
TEST_F(FloodFillTest, ReachesTheScreenEdges) {
  MonoBox();
  SetFillStyle(SolidFill, Blue);
  const uint64_t before = CurrentSurface().version;
  FloodFill(639, 349, LightGray);
  EXPECT_EQ(CountColor(Blue), 640 * 350 - 18 * 10);
  EXPECT_EQ(CountColor(Black), 16 * 8);
  EXPECT_EQ(CurrentSurface().At(0, 0), Blue);
  // The fill paints by runs of a row, each once and as one change of the screen, not pixel by
  // pixel: the 340 rows above and below the box are one run each, and the box's 10 rows split the
  // region into a run left and a run right of it.
  EXPECT_EQ(CurrentSurface().version - before, 340u + 10u * 2u);
}

struct SlantCase {
  const char* name;
  int x1, y1, x2, y2;  // from the left screen edge to the top one
  int region;          // pixels between the line and the corner
};

class SlantedLine : public FloodFillTest, public ::testing::WithParamInterface<SlantCase> {};

// Steps are never diagonal, so a slanted line closes the corner off even where its pixels touch
// only at their corners.
TEST_P(SlantedLine, ClosesARegion) {
  const SlantCase& c = GetParam();
  SetColor(White);
  Line(c.x1, c.y1, c.x2, c.y2);
  SetFillStyle(SolidFill, Green);
  FloodFill(0, 0, White);
  EXPECT_EQ(CountColor(Green), c.region);
  EXPECT_EQ(CurrentSurface().At(c.x2 + 1, 0), Black);
  EXPECT_EQ(CurrentSurface().At(0, c.y1 + 1), Black);
}

INSTANTIATE_TEST_SUITE_P(Lines, SlantedLine,
                         ::testing::Values(SlantCase{"Diagonal", 0, 20, 20, 0, 20 * 21 / 2},
                                           SlantCase{"FifteenInTwenty", 0, 15, 20, 0, 155}),
                         [](const auto& info) { return std::string(info.param.name); });

// The region as a plain search over the four neighbours of each pixel would find it: what any fill
// must cover, pixel for pixel.
std::vector<bool> RegionBySearch(int x, int y, uint8_t border) {
  const Surface& screen = CurrentSurface();
  std::vector<bool> in(static_cast<size_t>(kScreenWidth) * kScreenHeight, false);
  std::vector<std::pair<int, int>> todo{{x, y}};
  while (!todo.empty()) {
    auto [px, py] = todo.back();
    todo.pop_back();
    if (px < 0 || py < 0 || px >= kScreenWidth || py >= kScreenHeight) continue;
    const size_t at = static_cast<size_t>(py) * kScreenWidth + px;
    if (in[at] || screen.At(px, py) == border) continue;
    in[at] = true;
    todo.insert(todo.end(), {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}});
  }
  return in;
}

struct ShapeCase {
  const char* name;
  std::function<void()> draw;  // in White, the border
  int seed_x, seed_y;
};

class FillShape : public FloodFillTest, public ::testing::WithParamInterface<ShapeCase> {};
void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

// Regions that turn back on themselves, above and below, and that hold islands with holes of their
// own: the fill reaches every pixel a neighbour-by-neighbour search reaches, and no other.
TEST_P(FillShape, CoversExactlyTheConnectedRegion) {
  const ShapeCase& c = GetParam();
  SetColor(White);
  c.draw();
  const std::vector<bool> expected = RegionBySearch(c.seed_x, c.seed_y, White);
  SetFillStyle(SolidFill, Magenta);
  FloodFill(c.seed_x, c.seed_y, White);
  int wrong = 0;
  int covered = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool filled = CurrentSurface().At(x, y) == Magenta;
      covered += filled ? 1 : 0;
      if (filled != expected[static_cast<size_t>(y) * kScreenWidth + x]) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(covered, 0);
}

void Rectangle(int left, int top, int right, int bottom) {
  Line(left, top, right, top);
  Line(right, top, right, bottom);
  Line(right, bottom, left, bottom);
  Line(left, bottom, left, top);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, FillShape,
    ::testing::Values(
        // Teeth from the top and the bottom in turn: a corridor that runs up and down.
        ShapeCase{"Serpentine",
                  [] {
                    Rectangle(10, 10, 200, 100);
                    for (int x = 20; x < 200; x += 10) {
                      Line(x, x % 20 == 0 ? 11 : 20, x, x % 20 == 0 ? 90 : 99);
                    }
                  },
                  15, 50},
        // A square spiral, walls two pixels apart, entered from its outside.
        ShapeCase{"Spiral",
                  [] {
                    int left = 100, top = 100, right = 300, bottom = 300;
                    int x = left, y = top;
                    while (right - left > 4 && bottom - top > 4) {
                      Line(x, y, right, y);
                      Line(right, y, right, bottom);
                      Line(right, bottom, left, bottom);
                      Line(left, bottom, left, top + 3);
                      left += 3, top += 3, right -= 3, bottom -= 3;
                      x = left - 3, y = top;
                    }
                  },
                  50, 50},
        // A ring around an island that has a hole: the hole is a region of its own.
        ShapeCase{"IslandWithAHole",
                  [] {
                    Rectangle(300, 20, 500, 200);
                    Rectangle(350, 60, 450, 160);
                    Rectangle(390, 100, 410, 120);
                  },
                  320, 40},
        // Border pixels scattered inside a box, single and in short runs.
        ShapeCase{"Scattered",
                  [] {
                    Rectangle(520, 200, 630, 340);
                    for (int y = 205; y < 338; y += 7) {
                      for (int x = 525 + y % 5; x < 628; x += 9) Line(x, y, x + y % 3, y);
                    }
                  },
                  521, 201},
        // The whole screen but for a few outlines touching its edges.
        ShapeCase{"ToTheEdges",
                  [] {
                    Line(0, 100, 639, 100);
                    Line(320, 0, 320, 99);
                    Rectangle(100, 200, 200, 349);
                  },
                  600, 300}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace murvex::testing
