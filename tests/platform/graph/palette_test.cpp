// The palette: EGA values, their RGB, and the SetBkColor rule for entry 0.
#include <gtest/gtest.h>

#include <array>

#include "platform/graph/current_surface.h"
#include "platform/graph/graph.h"
#include "platform/graph/graph_fixture.h"
#include "platform/screen/shown_colors.h"

namespace murvex::testing {
namespace {

class PaletteTest : public GraphTest {};

struct StandardColor {
  uint8_t number;
  uint8_t ega_value;
  Rgb rgb;
};

// Rows must stay in colour number order, because the SetBkColor test indexes this table by palette
// entry. Brown's 0x14 is 0x04 (AA of red) plus 0x10 (55 of green), hence AA 55 00.
constexpr std::array<StandardColor, 16> kStandardColors = {{
    {Black, 0x00, {0x00, 0x00, 0x00}},
    {Blue, 0x01, {0x00, 0x00, 0xAA}},
    {Green, 0x02, {0x00, 0xAA, 0x00}},
    {Cyan, 0x03, {0x00, 0xAA, 0xAA}},
    {Red, 0x04, {0xAA, 0x00, 0x00}},
    {Magenta, 0x05, {0xAA, 0x00, 0xAA}},
    {Brown, 0x14, {0xAA, 0x55, 0x00}},
    {LightGray, 0x07, {0xAA, 0xAA, 0xAA}},
    {DarkGray, 0x38, {0x55, 0x55, 0x55}},
    {LightBlue, 0x39, {0x55, 0x55, 0xFF}},
    {LightGreen, 0x3A, {0x55, 0xFF, 0x55}},
    {LightCyan, 0x3B, {0x55, 0xFF, 0xFF}},
    {LightRed, 0x3C, {0xFF, 0x55, 0x55}},
    {LightMagenta, 0x3D, {0xFF, 0x55, 0xFF}},
    {Yellow, 0x3E, {0xFF, 0xFF, 0x55}},
    {White, 0x3F, {0xFF, 0xFF, 0xFF}},
}};

TEST_F(PaletteTest, OpensWithTheStandardEgaValuesAndTheirColours) {
  for (const StandardColor& c : kStandardColors) {
    // The stored entry, the conversion and the two combined are checked apart, so a failure tells
    // which step went wrong.
    EXPECT_EQ(CurrentSurface().palette[c.number], c.ega_value) << "colour " << int{c.number};
    EXPECT_EQ(EgaToRgb(c.ega_value), c.rgb) << "value " << int{c.ega_value};
    EXPECT_EQ(ShownRgb(CurrentSurface(), c.number), c.rgb) << "colour " << int{c.number};
  }
}

// The one-third bits alone: 3, 4 and 5 add 55 of blue, green and red.
TEST_F(PaletteTest, WeakBitsAddOneThird) {
  EXPECT_EQ(EgaToRgb(0x08), (Rgb{0x00, 0x00, 0x55}));
  EXPECT_EQ(EgaToRgb(0x10), (Rgb{0x00, 0x55, 0x00}));
  EXPECT_EQ(EgaToRgb(0x20), (Rgb{0x55, 0x00, 0x00}));
}

TEST_F(PaletteTest, SetBkColorGivesEntryZeroTheValueOfTheColour) {
  struct Case {
    uint16_t color;
    uint8_t entry0;
  };
  // In order: each one after the last, so a change back to 0 must give black again.
  for (const Case& c : {Case{White, 0x3F}, Case{Brown, 0x14}, Case{Black, 0x00}, Case{Yellow, 0x3E},
                        Case{16 + Blue, 0x01}}) {
    // The last case passes 16 + Blue = 17 and expects Blue's 0x01, the value for 17 mod 16.
    SetBkColor(c.color);
    EXPECT_EQ(CurrentSurface().palette[0], c.entry0) << "SetBkColor(" << c.color << ")";
  }
  // Entry 0 still holds the last case's value, so the loop starts at 1; the other entries must
  // have kept their opening values.
  for (int entry = 1; entry < 16; ++entry) {
    EXPECT_EQ(CurrentSurface().palette[entry], kStandardColors[entry].ega_value);
  }
}

TEST_F(PaletteTest, BackgroundShowsThroughThePatternHoles) {
  SetBkColor(White);
  SetFillStyle(CloseDotFill, Red);
  // Row 0 of the pattern is 0x88, binary 10001000, so x = 0 and x = 4 turn red; row 1 is 0x00 and
  // is all holes.
  Bar(0, 0, 7, 1);
  EXPECT_TRUE(RegionIs(0, 0, {"4...4...", "........"}));
  // A hole's pixel holds colour 0, and it shows white only because SetBkColor put 0x3F in entry 0.
  EXPECT_EQ(ShownRgb(CurrentSurface(), CurrentSurface().At(1, 0)), (Rgb{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(ShownRgb(CurrentSurface(), CurrentSurface().At(0, 0)), (Rgb{0xAA, 0x00, 0x00}));
}

TEST_F(PaletteTest, GraphDefaultsMakesEntryZeroBlackAgain) {
  SetBkColor(Cyan);
  // Read after SetBkColor, so that only a change made by GraphDefaults can raise the version; Cyan
  // first gives entry 0 a value other than black to reset.
  const uint64_t before = CurrentSurface().version;
  GraphDefaults();
  EXPECT_EQ(CurrentSurface().palette[0], 0x00);
  EXPECT_GT(CurrentSurface().version, before);  // a view must show the change
}

}  // namespace
}  // namespace murvex::testing
