#include "platform/views/terminal_grid/changed_rows.h"

#include <algorithm>

#include "platform/screen/font.h"

namespace murvex {

namespace {

void Include(CellRows& rows, int first, int last, int row_count) {
  first = std::clamp(first, 0, row_count - 1);
  last = std::clamp(last, 0, row_count - 1);
  if (rows.Count() == 0) {
    rows = CellRows{first, last};
    return;
  }
  rows.first = std::min(rows.first, first);
  rows.last = std::max(rows.last, last);
}

}  // namespace

CellRows ChangedCellRows(const ScreenDelta& changes, GridGeometry geometry) {
  if (changes.whole) return CellRows{0, geometry.rows - 1};
  CellRows rows;
  // A cell lower than a fill pattern is matched against the pattern's 8 pixels around it, so a
  // changed pixel reaches the cells of the rows that far above and below it too.
  const int reach = kScreenHeight / std::max(geometry.rows, 1) < 8 ? 8 : 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    if (!changes.rows[static_cast<size_t>(y)].Empty()) {
      Include(rows, geometry.RowOf(std::max(y - reach, 0)),
              geometry.RowOf(std::min(y + reach, kScreenHeight - 1)), geometry.rows);
    }
  }
  // A character that came or went changes its own cell and, through the pixels it covers, the
  // blocks of every row its glyph reaches.
  for (const GlyphMark& mark : changes.glyphs) {
    Include(rows, geometry.RowOf(std::clamp(mark.y - reach, 0, kScreenHeight - 1)),
            geometry.RowOf(std::clamp(mark.y + kGlyphCellPx - 1 + reach, 0, kScreenHeight - 1)),
            geometry.rows);
  }
  return rows;
}

}  // namespace murvex
