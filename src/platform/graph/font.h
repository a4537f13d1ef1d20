// The PC's 8 x 8 character set. The table is generated at build time from the VGA console font
// (tools/psf_to_glyphs); a code the font lacks is an empty cell.
#pragma once

#include <array>
#include <cstdint>

namespace murvex {

// Eight rows, top first; bit 7 is the leftmost pixel.
using GlyphRows = std::array<uint8_t, 8>;

const GlyphRows& Glyph(uint8_t code);

}  // namespace murvex
