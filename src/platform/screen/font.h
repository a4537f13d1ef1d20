// The PC's 8 x 8 character set, and the 8 x 14 one of its text screen. The tables are generated at
// build time from the VGA console fonts (tools/psf_to_glyphs); a code a font lacks is an empty
// cell.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace murvex {

// Eight rows, top first; bit 7 is the leftmost pixel.
using GlyphRows = std::array<uint8_t, 8>;

// Every character takes an 8 x 8 cell.
inline constexpr int kGlyphCellPx = 8;

const GlyphRows& Glyph(uint8_t code);

// Whether the glyph sets the pixel at `column` (0 = left) of `row` (0 = top).
template <size_t kRows>
inline bool GlyphPixelSet(const std::array<uint8_t, kRows>& rows, int row, int column) {
  return (rows[static_cast<size_t>(row)] >> (7 - column)) & 1;
}

// The EGA's text-mode character set: 8 x 14, from the VGA 8 x 14 console font, drawn the same way.
using TextGlyphRows = std::array<uint8_t, 14>;
inline constexpr int kTextGlyphHeightPx = 14;
const TextGlyphRows& TextGlyph(uint8_t code);

}  // namespace murvex
