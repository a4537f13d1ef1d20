/*
 * Compares the surface with a kept copy of the previous one and reports the difference as one
 * column span per row plus the glyph records that came or went. Take updates that copy as it
 * compares, so a difference is reported once; a view that puts a delta off must Merge the next one
 * into its own. The reference Take returns is to a member that the next Take overwrites.
 */
#include "platform/screen/screen_changes.h"

#include <algorithm>
#include <cstring>

namespace murvex {

namespace {

bool Holds(const std::vector<GlyphMark>& marks, const GlyphMark& mark) {
  return std::find(marks.begin(), marks.end(), mark) != marks.end();
}

void AddMarksNotIn(const std::vector<GlyphMark>& marks, const std::vector<GlyphMark>& others,
                   std::vector<GlyphMark>& out) {
  for (const GlyphMark& mark : marks) {
    if (!Holds(others, mark) && !Holds(out, mark)) out.push_back(mark);
  }
}

}  // namespace

bool ScreenDelta::Empty() const {
  if (whole || !glyphs.empty()) return false;
  return std::all_of(rows.begin(), rows.end(), [](const ColumnSpan& span) { return span.Empty(); });
}

PixelRect ScreenDelta::Bounds() const {
  if (whole) return PixelRect{0, 0, kScreenWidth, kScreenHeight};
  // Inverted start values let the first non-empty row set every edge. Glyph changes alone leave
  // `right` at -1, so the rectangle can be empty while Empty() is false.
  int left = kScreenWidth, right = -1, top = kScreenHeight, bottom = -1;
  for (int y = 0; y < kScreenHeight; ++y) {
    const ColumnSpan& span = rows[static_cast<size_t>(y)];
    if (span.Empty()) continue;
    left = std::min<int>(left, span.first);
    right = std::max<int>(right, span.last);
    top = std::min(top, y);
    bottom = y;
  }
  if (right < 0) return {};
  return PixelRect{left, top, right - left + 1, bottom - top + 1};
}

void ScreenDelta::Merge(const ScreenDelta& later) {
  if (whole) return;
  if (later.whole) {
    *this = ScreenDelta{.whole = true, .rows = {}, .glyphs = {}};
    return;
  }
  for (size_t y = 0; y < rows.size(); ++y) {
    const ColumnSpan& add = later.rows[y];
    if (add.Empty()) continue;
    // The result also covers the gap between spans: 2-4 with 10-12 gives 2-12. An empty span (640,
    // -1) simply takes the added one.
    rows[y].first = std::min(rows[y].first, add.first);
    rows[y].last = std::max(rows[y].last, add.last);
  }
  for (const GlyphMark& mark : later.glyphs) {
    if (!Holds(glyphs, mark)) glyphs.push_back(mark);
  }
}

const ScreenDelta& ScreenChanges::Take(const Surface& surface) {
  if (known_ && surface.version == version_) {
    delta_ = ScreenDelta{};
    return delta_;
  }
  // `pixels_` has no size before the first whole pass, so the row comparison must not run until
  // then.
  if (!known_ || surface.palette != palette_) {
    delta_ = ScreenDelta{.whole = true, .rows = {}, .glyphs = {}};
  } else {
    delta_.whole = false;
    delta_.glyphs.clear();
    for (int y = 0; y < kScreenHeight; ++y) {
      const size_t start = static_cast<size_t>(y) * kScreenWidth;
      const uint8_t* now = surface.pixels.data() + start;
      uint8_t* before = pixels_.data() + start;
      ColumnSpan& span = delta_.rows[static_cast<size_t>(y)];
      span = ColumnSpan{};
      // memcmp first: most rows are alike, and it compares them many bytes at a time. Only the
      // rows that differ are looked into and copied.
      if (std::memcmp(now, before, kScreenWidth) == 0) continue;
      // The rows are known to differ, so both scans stop inside the row without a bounds check.
      int first = 0;
      while (now[first] == before[first]) ++first;
      int last = kScreenWidth - 1;
      while (now[last] == before[last]) --last;
      span = ColumnSpan{static_cast<int16_t>(first), static_cast<int16_t>(last)};
      // Columns outside the span are already equal, so this makes the kept row complete.
      std::memcpy(before + first, now + first, static_cast<size_t>(last - first + 1));
    }
    AddMarksNotIn(surface.glyphs, glyphs_, delta_.glyphs);
    AddMarksNotIn(glyphs_, surface.glyphs, delta_.glyphs);
  }
  if (delta_.whole) pixels_.assign(surface.pixels.begin(), surface.pixels.end());
  known_ = true;
  version_ = surface.version;
  palette_ = surface.palette;
  glyphs_ = surface.glyphs;
  return delta_;
}

}  // namespace murvex
