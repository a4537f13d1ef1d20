// The PC's 8 x 8 character set. The table is generated at build time from the VGA console font
// (tools/psf_to_glyphs); a code the font lacks is an empty cell.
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
inline bool GlyphPixelSet(const GlyphRows& rows, int row, int column) {
  return (rows[static_cast<size_t>(row)] >> (7 - column)) & 1;
}

}  // namespace murvex
