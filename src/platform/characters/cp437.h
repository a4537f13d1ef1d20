// The PC character set (code page 437) as Unicode, for the font lookup and the terminal view.
#pragma once

#include <cstdint>

namespace murvex {

// The Unicode character a PC screen shows for `code`. Codes 1-31 and 127 are the graphic
// symbols the PC draws for them (☺ ☻ ♥ … ⌂); code 0 shows as a blank cell, so it maps to
// U+0020; 255 is the no-break space.
char32_t Cp437ToUnicode(uint8_t code);

// What the PC gives for a character it has no code for.
inline constexpr char kPcStandIn = '?';
// The PC character for a Unicode character: ASCII as it is, every other character that code page
// 437 shows by its code there, anything else kPcStandIn.
char PcCharacterOf(char32_t code_point);

}  // namespace murvex
