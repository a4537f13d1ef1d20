#include <algorithm>
#include <array>

#include "platform/graph/coordinates.h"
#include "platform/graph/current_surface.h"
#include "platform/graph/graph.h"
#include "platform/graph/surface_writes.h"
#include "platform/screen/font.h"
#include "platform/screen/surface.h"

namespace murvex {

namespace {

struct SurfaceState {
  Surface screen;
  // How many recorded character cells reach into each row, so that a drawing looks the records up
  // only on rows that have one. Per row rather than per pixel: a per-pixel count would fault in
  // a screen's worth of memory in every run for the few rows that hold text.
  std::array<uint16_t, kScreenHeight> covering_marks{};
  // No pixel and no record since the last clear: clearing again would only write zeros over
  // zeros, and at start-up fault in a screen's worth of untouched memory to do it.
  bool blank = true;
};
SurfaceState State;

size_t Index(int x, int y) { return static_cast<size_t>(y) * kScreenWidth + x; }

bool Covers(const GlyphMark& mark, int x, int y) {
  return x >= mark.x && x < mark.x + kGlyphCellPx && y >= mark.y && y < mark.y + kGlyphCellPx;
}

void CountCover(const GlyphMark& mark, int step) {
  for (int y = mark.y; y < mark.y + kGlyphCellPx; ++y) {
    auto& count = State.covering_marks[static_cast<size_t>(y)];
    count = static_cast<uint16_t>(count + step);
  }
}

bool RowHasMarks(int y) { return State.covering_marks[static_cast<size_t>(y)] != 0; }

void ForgetMarksCovering(int x, int y) {
  auto& glyphs = State.screen.glyphs;
  for (auto it = glyphs.begin(); it != glyphs.end();) {
    if (Covers(*it, x, y)) {
      CountCover(*it, -1);
      it = glyphs.erase(it);
    } else {
      ++it;
    }
  }
}

// Whether a record's cell reaches into row y between first and last.
bool MarkWithin(int y, int first, int last) {
  return std::any_of(State.screen.glyphs.begin(), State.screen.glyphs.end(),
                     [&](const GlyphMark& mark) {
                       return y >= mark.y && y < mark.y + kGlyphCellPx && mark.x <= last &&
                              mark.x + kGlyphCellPx > first;
                     });
}

// Sets one pixel of the open screen, by its index; returns false when nothing changes.
bool StoreAt(size_t at, uint8_t color) {
  auto& pixel = State.screen.pixels[at];
  if (pixel == color) return false;
  pixel = color;
  State.blank = false;
  ++State.screen.version;
  return true;
}

// A changed pixel inside a recorded character's cell means that character is gone.
void StoreAndForget(int x, int y, uint8_t color) {
  if (StoreAt(Index(x, y), color) && RowHasMarks(y)) ForgetMarksCovering(x, y);
}

}  // namespace

const Surface& CurrentSurface() { return State.screen; }

void PutPixel(int x, int y, uint8_t color) {
  if (GraphicsScreenOpen() && OnScreen(x, y)) StoreAndForget(x, y, color);
}

void PutRow(int y, int left, int right, const uint8_t* colors) {
  if (!GraphicsScreenOpen() || y < 0 || y >= kScreenHeight) return;
  const int first = std::max(left, 0);
  const int last = std::min(right, kScreenWidth - 1);
  if (first > last) return;
  // A row of a fill is most of the drawing: the row's changes count as one, rather than a write
  // of the version (which the byte stores keep the compiler from holding) for each pixel.
  uint8_t* pixels = State.screen.pixels.data() + Index(0, y);
  const uint8_t* wanted = colors + (first - left);
  // Most rows cross no recorded character: compared and copied whole.
  if (!RowHasMarks(y) || !MarkWithin(y, first, last)) {
    if (std::equal(wanted, wanted + (last - first + 1), pixels + first)) return;
    std::copy(wanted, wanted + (last - first + 1), pixels + first);
    State.blank = false;
    ++State.screen.version;
    return;
  }
  bool changed = false;
  for (int x = first; x <= last; ++x) {
    const uint8_t color = colors[x - left];
    if (pixels[x] == color) continue;
    pixels[x] = color;
    changed = true;
    ForgetMarksCovering(x, y);
  }
  if (!changed) return;
  State.blank = false;
  ++State.screen.version;
}

void PutGlyphPixel(int x, int y, uint8_t color) {
  if (GraphicsScreenOpen() && OnScreen(x, y)) StoreAt(Index(x, y), color);
}

void MarkGlyph(const GlyphMark& mark) {
  if (!GraphicsScreenOpen()) return;
  auto& glyphs = State.screen.glyphs;
  auto same_corner = std::find_if(glyphs.begin(), glyphs.end(), [&](const GlyphMark& other) {
    return other.x == mark.x && other.y == mark.y;
  });
  if (same_corner != glyphs.end()) {
    if (*same_corner == mark) return;
    *same_corner = mark;
  } else {
    glyphs.push_back(mark);
    CountCover(mark, +1);
    State.blank = false;
  }
  ++State.screen.version;
}

void MarkFillPattern(uint8_t pattern) {
  if (!GraphicsScreenOpen() || pattern >= 16) return;
  State.screen.fill_patterns = static_cast<uint16_t>(State.screen.fill_patterns | (1U << pattern));
}

void SetPaletteEntry(int entry, uint8_t ega_value) {
  auto& slot = State.screen.palette[static_cast<size_t>(entry & 15)];
  if (slot == ega_value) return;
  slot = ega_value;
  ++State.screen.version;
}

void ClearSurface() {
  if (!State.blank) {
    State.screen.pixels.fill(0);
    State.covering_marks.fill(0);
    State.blank = true;
  }
  State.screen.glyphs.clear();
  State.screen.fill_patterns = 0;
  ++State.screen.version;
}

}  // namespace murvex
