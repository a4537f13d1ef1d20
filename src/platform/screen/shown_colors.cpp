/*
 * Turns colour numbers into RGB through the surface's palette, summing a strong and a weak bit per
 * channel.
 */
#include "platform/screen/shown_colors.h"

namespace murvex {

namespace {

constexpr uint8_t kTwoThirds = 0xAA;
constexpr uint8_t kOneThird = 0x55;

// Bit `strong` adds two thirds of the channel, bit `weak` one third.
uint8_t Channel(uint8_t ega_value, int strong, int weak) {
  // Both bits together give AA + 55 = FF, so the cast loses nothing.
  int level = 0;
  if (ega_value & (1 << strong)) level += kTwoThirds;
  if (ega_value & (1 << weak)) level += kOneThird;
  return static_cast<uint8_t>(level);
}

}  // namespace

// Value 0x14 sets bits 2 and 4: red AA, green 55, blue 0.
Rgb EgaToRgb(uint8_t ega_value) {
  return Rgb{
      .r = Channel(ega_value, 2, 5), .g = Channel(ega_value, 1, 4), .b = Channel(ega_value, 0, 3)};
}

Rgb ShownRgb(const Surface& surface, uint8_t color) {
  // The mask keeps the index inside the palette: 17 reads entry 1.
  return EgaToRgb(surface.palette[color & 15U]);
}

ShownPalette ShownPaletteOf(const Surface& surface) {
  ShownPalette palette{};
  for (size_t color = 0; color < palette.size(); ++color) {
    palette[color] = EgaToRgb(surface.palette[color]);
  }
  return palette;
}

}  // namespace murvex
