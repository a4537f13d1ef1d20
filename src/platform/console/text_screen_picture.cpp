/*
 * Paints a text screen's cells into a pixel surface as colour numbers that the surface's palette
 * resolves. Each draw starts from a surface filled with 0, so whatever a cell leaves unpainted
 * stays background.
 */
#include "platform/console/text_screen_picture.h"

#include <algorithm>

#include "platform/screen/font.h"

namespace murvex {

namespace {

// The EGA's 16 colours as its palette registers hold them at start-up.
constexpr std::array<uint8_t, 16> kStandardEgaPalette = {0,  1,  2,  3,  4,  5,  20, 7,
                                                         56, 57, 58, 59, 60, 61, 62, 63};

}  // namespace

bool HasBlinkingText(const TextScreen& screen) {
  for (const auto& row : screen.cells) {
    for (const TextCell& cell : row) {
      // A blank with the blink bit does not count, so blinking spaces alone give false.
      if ((cell.attribute & 0x80) != 0 && cell.character != ' ') return true;
    }
  }
  return false;
}

void DrawTextScreen(const TextScreen& screen, Surface& surface, bool blink_shown) {
  surface.palette = kStandardEgaPalette;
  surface.pixels.fill(0);
  surface.glyphs.clear();
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const TextCell& cell = screen.cells[static_cast<size_t>(row)][static_cast<size_t>(column)];
      // In the off phase the cell is skipped whole and keeps the 0 filled in above.
      if ((cell.attribute & 0x80) != 0 && !blink_shown) continue;
      const auto color = static_cast<uint8_t>(cell.attribute & 0x0F);
      const TextGlyphRows& glyph = TextGlyph(static_cast<uint8_t>(cell.character));
      const int left = column * kTextCellWidthPx;
      const int top = row * kTextCellHeightPx;
      for (int y = 0; y < kTextGlyphHeightPx; ++y) {
        for (int x = 0; x < kTextCellWidthPx; ++x) {
          if (!GlyphPixelSet(glyph, y, x)) continue;
          // Pixels lie row by row: the last cell, column 79 and row 24, starts at x 632, y 336 and
          // ends at 639, 349.
          surface.pixels[static_cast<size_t>(top + y) * kScreenWidth + left + x] = color;
        }
      }
    }
  }
  ++surface.version;
}

}  // namespace murvex
