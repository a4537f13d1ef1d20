// The fill patterns: bitmaps anchored to the screen, 0 bits in colour 0.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/graph/fill_pattern_rows.h"
#include "platform/graph/graph.h"
#include "platform/graph/graph_fixture.h"

namespace murvex::testing {
namespace {

class FillPatternTest : public GraphTest {};

class PatternBitmaps : public GraphTest, public ::testing::WithParamInterface<PatternCase> {};

// An aligned 8 x 8 bar shows the pattern's own rows; its 0 bits paint colour 0 over what lay
// there.
TEST_P(PatternBitmaps, PaintTheirRowsOverWhatLayThere) {
  const PatternCase& c = GetParam();
  SetFillStyle(SolidFill, Red);
  Bar(0, 0, 15, 15);
  SetFillStyle(c.pattern, LightGray);
  Bar(8, 8, 15, 15);
  EXPECT_TRUE(RegionIs(8, 8, PatternPicture(c.rows, 8, 8, '7')));
  EXPECT_TRUE(RegionIs(0, 7, {"444444444"}));  // nothing outside the bar
}

// Numbers the library has no bitmap for fill solid.
std::vector<PatternCase> EveryPatternAndSomeUnknown() {
  std::vector<PatternCase> cases = kPatternsWithBitmaps;
  for (const auto& unknown : {PatternCase{"Unknown3", 3, {}}, PatternCase{"Unknown12", 12, {}},
                              PatternCase{"Unknown999", 999, {}}}) {
    cases.push_back(unknown);
    cases.back().rows.fill(0xFF);
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Library, PatternBitmaps, ::testing::ValuesIn(EveryPatternAndSomeUnknown()),
                         [](const auto& info) { return std::string(info.param.name); });

// Pixel (x, y) takes bit 7 - (x mod 8) of row (y mod 8), wherever the shape begins.
TEST_F(FillPatternTest, IsAnchoredToTheScreen) {
  SetFillStyle(SlashFill, LightGray);
  Bar(5, 0, 12, 2);
  EXPECT_TRUE(RegionIs(5, 0, {"...777..", "..777...", ".777...."}));
  SetFillStyle(LineFill, Cyan);
  Bar(1, 9, 4, 14);
  EXPECT_TRUE(RegionIs(1, 9, {"3333", "....", "....", "3333", "3333", "...."}));
}

}  // namespace
}  // namespace murvex::testing
