// What changed on the screen since it was last shown: the one change tracker of the views. The
// event pump keeps it and hands each Refresh what differs, so that no view keeps a copy of the
// screen of its own.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/screen/pixel_rect.h"
#include "platform/screen/surface.h"

namespace murvex {

// The columns of one screen row that differ, first to last; none when last < first.
struct ColumnSpan {
  int16_t first = kScreenWidth;
  int16_t last = -1;
  bool Empty() const { return last < first; }
  bool operator==(const ColumnSpan&) const = default;
};

struct ScreenDelta {
  // Everything may differ: the first look at the screen, or a change of the palette, since every
  // colour may then show another way. The rows and glyphs are left empty then.
  bool whole = false;
  std::array<ColumnSpan, kScreenHeight> rows{};
  // Characters whose record came or went (a view that shows text redraws their cells).
  std::vector<GlyphMark> glyphs;

  bool Empty() const;
  // The smallest rectangle of screen pixels that differ: the whole screen when `whole`.
  PixelRect Bounds() const;
  // Adds what `later` says differs (for a view that had to leave changes for later).
  void Merge(const ScreenDelta& later);
};

class ScreenChanges {
 public:
  // What differs between `surface` and the surface of the last call; whole on the first call.
  // Cheap when the surface's version has not moved.
  const ScreenDelta& Take(const Surface& surface);
  // The next call answers the whole screen.
  void Forget() { known_ = false; }

 private:
  bool known_ = false;
  uint64_t version_ = 0;
  std::vector<uint8_t> pixels_;
  std::array<uint8_t, 16> palette_{};
  std::vector<GlyphMark> glyphs_;
  ScreenDelta delta_;
};

}  // namespace murvex
