#include <string_view>

#include "platform/graph/coordinates.h"
#include "platform/graph/drawing_state.h"
#include "platform/graph/graph.h"
#include "platform/graph/surface_writes.h"
#include "platform/screen/font.h"

namespace murvex {

namespace {

bool CellOnScreen(int x, int y) {
  return x >= 0 && y >= 0 && x + kGlyphCellPx <= kScreenWidth && y + kGlyphCellPx <= kScreenHeight;
}

void DrawGlyph(int x, int y, uint8_t code) {
  const GlyphRows& rows = Glyph(code);
  for (int row = 0; row < kGlyphCellPx; ++row) {
    for (int column = 0; column < kGlyphCellPx; ++column) {
      if (GlyphPixelSet(rows, row, column)) {
        PutGlyphPixel(x + column, y + row, Drawing.color);
      }
    }
  }
}

}  // namespace

// A character whose cell is not wholly on the screen is left out and the rest keep their places;
// a negative x draws nothing at all.
void OutTextXY(int x, int y, std::string_view text) {
  if (!PixelsDrawn()) return;
  x = Coord16(x);
  y = Coord16(y);
  if (x < 0) return;
  int cell_x = x;
  for (const char character : text) {
    if (cell_x >= kScreenWidth) break;  // nothing further can fit
    if (CellOnScreen(cell_x, y)) {
      const auto code = static_cast<uint8_t>(character);
      DrawGlyph(cell_x, y, code);
      MarkGlyph(GlyphMark{.x = cell_x, .y = y, .code = code, .color = Drawing.color});
    }
    cell_x += kGlyphCellPx;
  }
}

}  // namespace murvex
