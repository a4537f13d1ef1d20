// The fill patterns: bitmaps anchored to the screen, 0 bits in colour 0.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/graph/graph.h"
#include "platform/graph/graph_fixture.h"

namespace murvex::testing {
namespace {

class FillPatternTest : public GraphTest {};

struct PatternCase {
  const char* name;
  uint16_t pattern;
  std::array<uint8_t, 8> rows;  // top first, bit 7 leftmost
};

class PatternBitmaps : public GraphTest, public ::testing::WithParamInterface<PatternCase> {};

// An aligned 8 x 8 bar shows the pattern's own rows; its 0 bits paint colour 0 over what lay
// there.
TEST_P(PatternBitmaps, PaintTheirRowsOverWhatLayThere) {
  const PatternCase& c = GetParam();
  SetFillStyle(SolidFill, Red);
  Bar(0, 0, 15, 15);
  SetFillStyle(c.pattern, LightGray);
  Bar(8, 8, 15, 15);
  std::vector<std::string> picture;
  for (const uint8_t bits : c.rows) {
    std::string row;
    for (int bit = 7; bit >= 0; --bit) row += (bits >> bit) & 1 ? '7' : '.';
    picture.push_back(row);
  }
  EXPECT_TRUE(RegionIs(8, 8, picture));
  EXPECT_TRUE(RegionIs(0, 7, {"444444444"}));  // nothing outside the bar
}

INSTANTIATE_TEST_SUITE_P(
    Library, PatternBitmaps,
    ::testing::Values(
        PatternCase{"Empty", EmptyFill, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        PatternCase{"Solid", SolidFill, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        PatternCase{"Line", LineFill, {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}},
        PatternCase{"Slash", SlashFill, {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70}},
        PatternCase{"BkSlash", BkSlashFill, {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1}},
        PatternCase{"XHatch", XHatchFill, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
        PatternCase{"CloseDot", CloseDotFill, {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}},
        // Numbers the library has no bitmap for fill solid.
        PatternCase{"Unknown3", 3, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        PatternCase{"Unknown12", 12, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        PatternCase{"Unknown999", 999, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}),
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
