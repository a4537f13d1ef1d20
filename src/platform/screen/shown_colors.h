// What the colour numbers of a surface look like: the RGB each one shows.
#pragma once

#include <array>
#include <cstdint>

#include "platform/screen/surface.h"

namespace murvex {

// The RGB a 6-bit EGA palette value shows: bits 0-2 add AA of blue, green, red; bits 3-5 add 55.
Rgb EgaToRgb(uint8_t ega_value);
// The RGB colour number `color` shows on `surface` at this moment.
Rgb ShownRgb(const Surface& surface, uint8_t color);

// What each of the 16 colour numbers shows on `surface` at this moment.
using ShownPalette = std::array<Rgb, 16>;
ShownPalette ShownPaletteOf(const Surface& surface);

}  // namespace murvex
