/*
 * Reduces the difference between a surface and the copy kept from the previous call to one span of
 * grid rows. Pixel lines are compared first, then the drawn characters, and each difference
 * stretches the span, so changes in rows 2 and 20 also report the untouched rows between them.
 * Each call replaces the copy, so a result the caller drops is not reported again.
 */
#include "platform/views/terminal_grid/surface_changes.h"

#include <algorithm>

#include "platform/screen/font.h"
#include "platform/views/terminal_grid/grid_cells.h"

namespace murvex {

namespace {

bool Holds(const std::vector<GlyphMark>& marks, const GlyphMark& mark) {
  return std::find(marks.begin(), marks.end(), mark) != marks.end();
}

}  // namespace

void SurfaceChanges::Include(CellRows& rows, int first, int last) const {
  first = std::clamp(first, 0, kGridRows - 1);
  last = std::clamp(last, 0, kGridRows - 1);
  if (rows.Count() == 0) {
    rows = CellRows{first, last};
    return;
  }
  rows.first = std::min(rows.first, first);
  rows.last = std::max(rows.last, last);
}

CellRows SurfaceChanges::Take(const Surface& surface) {
  CellRows rows;
  // Testing known_ first also protects the comparison below: before the first call pixels_ is
  // empty, and reading a line of it would run past its end.
  if (!known_ || surface.palette != palette_) {
    rows = CellRows{0, kGridRows - 1};
  } else {
    for (int y = 0; y < kScreenHeight; ++y) {
      const auto start = static_cast<long>(y) * kScreenWidth;
      if (!std::equal(surface.pixels.begin() + start, surface.pixels.begin() + start + kScreenWidth,
                      pixels_.begin() + start)) {
        Include(rows, y / kCellHeightPx, y / kCellHeightPx);
      }
    }
    // A character that came or went changes its own cell and, through the pixels it covers, the
    // blocks of every row its glyph reaches.
    auto include_marks_not_in = [&](const std::vector<GlyphMark>& marks,
                                    const std::vector<GlyphMark>& others) {
      for (const GlyphMark& mark : marks) {
        if (!Holds(others, mark)) {
          Include(rows, mark.y / kCellHeightPx, (mark.y + kGlyphCellPx - 1) / kCellHeightPx);
        }
      }
    };
    include_marks_not_in(surface.glyphs, glyphs_);
    // The second pass finds marks that are gone, whose old rows need drawing again too.
    include_marks_not_in(glyphs_, surface.glyphs);
  }
  known_ = true;
  pixels_.assign(surface.pixels.begin(), surface.pixels.end());
  palette_ = surface.palette;
  glyphs_ = surface.glyphs;
  return rows;
}

}  // namespace murvex
