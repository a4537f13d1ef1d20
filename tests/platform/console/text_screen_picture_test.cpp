// The text screen drawn as the EGA showed it: each cell 8 x 14 pixels at its place, the character's
// glyph in the cell's colour, the rest black.
#include "platform/console/text_screen_picture.h"

#include <gtest/gtest.h>

#include "platform/screen/font.h"

namespace murvex::testing {
namespace {

struct CellCase {
  const char* name;
  int column;  // 1 to 80
  int row;     // 1 to 25
  char character;
  uint8_t attribute;
  uint8_t shown_color;  // the blink bit is no colour
};

class TextScreenPicture : public ::testing::TestWithParam<CellCase> {};

TEST_P(TextScreenPicture, DrawsTheCellsGlyphAtItsPlaceAndNothingElse) {
  const CellCase& c = GetParam();
  TextScreen screen;
  screen.cells[static_cast<size_t>(c.row - 1)][static_cast<size_t>(c.column - 1)] =
      TextCell{c.character, c.attribute};
  Surface surface;
  surface.pixels.fill(9);  // what the chart left: all of it is drawn over
  const uint64_t version = surface.version;
  DrawTextScreen(screen, surface);
  EXPECT_GT(surface.version, version);
  EXPECT_EQ(surface.palette[6], 20) << "the standard palette's brown";
  EXPECT_EQ(surface.palette[15], 63);
  const TextGlyphRows& glyph = TextGlyph(static_cast<uint8_t>(c.character));
  const int left = (c.column - 1) * 8;
  const int top = (c.row - 1) * 14;
  int set = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool in_cell = x >= left && x < left + 8 && y >= top && y < top + 14;
      const bool lit = in_cell && GlyphPixelSet(glyph, y - top, x - left);
      set += lit ? 1 : 0;
      ASSERT_EQ(surface.At(x, y), lit ? c.shown_color : 0) << "at " << x << ", " << y;
    }
  }
  EXPECT_GT(set, 0) << "the glyph has no pixel";
}

INSTANTIATE_TEST_SUITE_P(Cells, TextScreenPicture,
                         ::testing::Values(CellCase{"TopLeft", 1, 1, 'Y', 4, 4},
                                           CellCase{"ReportPlace", 10, 11, 'W', 4, 4},
                                           CellCase{"BottomRight", 80, 25, '#', 15, 15},
                                           CellCase{"BlinkingLightGray", 20, 10, 'I', 135, 7},
                                           CellCase{"PcCharacter", 40, 12, '\xDB', 14, 14}),
                         [](const ::testing::TestParamInfo<CellCase>& info) {
                           return info.param.name;
                         });

// The blink's dark phase leaves out the blinking characters alone.
TEST(TextScreenPictureBlink, TheDarkPhaseLeavesOutOnlyTheBlinkingCharacters) {
  TextScreen screen;
  screen.cells[9][19] = TextCell{'I', 135};  // blinking light grey
  screen.cells[10][9] = TextCell{'Y', 4};    // steady red
  EXPECT_TRUE(HasBlinkingText(screen));
  Surface dark;
  DrawTextScreen(screen, dark, /*blink_shown=*/false);
  int red = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      ASSERT_TRUE(dark.At(x, y) == 0 || dark.At(x, y) == 4) << x << ", " << y;
      red += dark.At(x, y) == 4 ? 1 : 0;
    }
  }
  EXPECT_GT(red, 0) << "the steady character went too";
  screen.cells[9][19] = TextCell{'I', 7};
  EXPECT_FALSE(HasBlinkingText(screen));
  // A blinking blank shows nothing either way: nothing blinks.
  screen.cells[0][0] = TextCell{' ', 135};
  EXPECT_FALSE(HasBlinkingText(screen));
}

}  // namespace
}  // namespace murvex::testing
