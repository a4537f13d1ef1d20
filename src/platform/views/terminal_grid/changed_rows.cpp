#include "platform/views/terminal_grid/changed_rows.h"

#include <algorithm>

#include "platform/screen/font.h"
#include "platform/views/terminal_grid/grid_cells.h"

namespace murvex {

namespace {

void Include(CellRows& rows, int first, int last) {
  first = std::clamp(first, 0, kGridRows - 1);
  last = std::clamp(last, 0, kGridRows - 1);
  if (rows.Count() == 0) {
    rows = CellRows{first, last};
    return;
  }
  rows.first = std::min(rows.first, first);
  rows.last = std::max(rows.last, last);
}

}  // namespace

CellRows ChangedCellRows(const ScreenDelta& changes) {
  if (changes.whole) return CellRows{0, kGridRows - 1};
  CellRows rows;
  for (int y = 0; y < kScreenHeight; ++y) {
    if (!changes.rows[static_cast<size_t>(y)].Empty()) {
      Include(rows, y / kCellHeightPx, y / kCellHeightPx);
    }
  }
  // A character that came or went changes its own cell and, through the pixels it covers, the
  // blocks of every row its glyph reaches.
  for (const GlyphMark& mark : changes.glyphs) {
    Include(rows, mark.y / kCellHeightPx, (mark.y + kGlyphCellPx - 1) / kCellHeightPx);
  }
  return rows;
}

}  // namespace murvex
