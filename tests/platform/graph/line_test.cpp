// Line: Bresenham's rule traced from the end with the smaller x, both ends set.
#include <gtest/gtest.h>

#include <vector>

#include "platform/graph/current_surface.h"
#include "platform/graph/graph.h"
#include "platform/graph/graph_fixture.h"

namespace murvex::testing {
namespace {

class LineTest : public GraphTest {};

// The slanted edge of a bar of depth 20: y offsets 0, -1, -2, -2, -3, ... repeating every 4
// pixels, ending at -15; the same pixels whichever end is named first.
TEST_F(LineTest, FifteenInTwentyGivesTheStatedOffsets) {
  const std::vector<int> expected = {0,  -1, -2,  -2,  -3,  -4,  -5,  -5,  -6,  -7, -8,
                                     -8, -9, -10, -11, -11, -12, -13, -14, -14, -15};
  struct Ends {
    int x1, y1, x2, y2;
  };
  for (const Ends& ends : {Ends{100, 115, 120, 100}, Ends{120, 100, 100, 115}}) {
    FreshScreen();
    SetColor(Yellow);
    Line(ends.x1, ends.y1, ends.x2, ends.y2);
    for (int dx = 0; dx <= 20; ++dx) {
      for (int y = 95; y <= 120; ++y) {
        const bool on_line = y == 115 + expected[static_cast<size_t>(dx)];
        ASSERT_EQ(CurrentSurface().At(100 + dx, y), on_line ? Yellow : Black)
            << "pixel (" << 100 + dx << ", " << y << ") for the line from (" << ends.x1 << ", "
            << ends.y1 << ")";
      }
    }
    EXPECT_EQ(CountColor(Yellow), 21);
  }
}

struct LineCase {
  const char* name;
  int x1, y1, x2, y2;
  std::vector<std::string> picture;  // at (0, 0)
};

class LineShapes : public GraphTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineShapes, DrawsThePixelsOfTheRule) {
  const LineCase& c = GetParam();
  SetColor(LightRed);
  Line(c.x1, c.y1, c.x2, c.y2);
  EXPECT_TRUE(RegionIs(0, 0, c.picture));
  // Named the other way round, the line is traced from the same end.
  FreshScreen();
  SetColor(LightRed);
  Line(c.x2, c.y2, c.x1, c.y1);
  EXPECT_TRUE(RegionIs(0, 0, c.picture));
}

INSTANTIATE_TEST_SUITE_P(
    Rule, LineShapes,
    ::testing::Values(
        LineCase{"Point", 2, 1, 2, 1, {".....", "..C..", "....."}},
        LineCase{"Horizontal", 1, 1, 4, 1, {"......", ".CCCC.", "......"}},
        LineCase{"Vertical", 1, 0, 1, 3, {".C.", ".C.", ".C.", ".C.", "..."}},
        LineCase{"Diagonal", 0, 0, 3, 3, {"C...", ".C..", "..C.", "...C"}},
        // Error 2*1-4 < 0 at first: the y step comes at the third pixel, not the second.
        LineCase{"ShallowDown", 0, 0, 4, 1, {"CC...", "..CCC"}},
        LineCase{"ShallowUp", 0, 1, 4, 0, {"..CCC", "CC..."}},
        LineCase{"SteepDown", 0, 0, 1, 4, {"C.", "C.", ".C", ".C", ".C"}},
        LineCase{"SteepUp", 0, 4, 1, 0, {".C", ".C", ".C", "C.", "C."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineTest, IsCutOffAtTheScreenEdges) {
  SetColor(White);
  Line(-10, 5, 649, 5);
  Line(3, -100, 3, 400);
  EXPECT_EQ(CountColor(White), 640 + 350 - 1);
  EXPECT_TRUE(RegionIs(0, 4, {"...F", "FFFF", "...F"}));
}

}  // namespace
}  // namespace murvex::testing
