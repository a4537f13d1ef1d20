// The graphics screen as data: 640 x 350 colour numbers, the 16-entry palette and a record of the
// characters drawn on it. Drawing writes here; the views read it and never draw.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace murvex {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 350;

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  bool operator==(const Rgb&) const = default;
};

// One character that OutTextXY drew: its cell's top-left corner, its code in the PC character set
// and its colour. A view that shows text (the terminal grid) reads these; a later drawing that
// paints over part of the cell removes the record.
struct GlyphMark {
  int x = 0;
  int y = 0;
  uint8_t code = 0;
  uint8_t color = 0;
  bool operator==(const GlyphMark&) const = default;
};

struct Surface {
  std::array<uint8_t, kScreenWidth * kScreenHeight> pixels{};  // colour numbers, row by row
  std::array<uint8_t, 16> palette{};                           // 6-bit EGA values
  std::vector<GlyphMark> glyphs;
  // The fill patterns laid on the screen since it was last cleared: bit n for pattern number n
  // (fill_pattern_rows.h). A view that draws patterns its own way looks for these only.
  uint16_t fill_patterns = 0;
  // Grows with every change of pixels, palette or glyphs, so a view can tell whether to redraw.
  uint64_t version = 0;

  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * kScreenWidth + x]; }
};

inline bool HasFillPattern(const Surface& surface, uint8_t pattern) {
  return pattern < 16 && ((surface.fill_patterns >> pattern) & 1U) != 0;
}

}  // namespace murvex
