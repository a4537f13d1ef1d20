#include "platform/graph/palette.h"

#include <array>
#include <cstdint>

#include "platform/graph/graph.h"
#include "platform/graph/surface.h"
#include "platform/graph/surface_writes.h"

namespace murvex {

namespace {

// The standard EGA values of the 16 colour numbers.
constexpr std::array<uint8_t, 16> kStandardPalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

constexpr uint8_t kTwoThirds = 0xAA;
constexpr uint8_t kOneThird = 0x55;

// Bit `strong` adds two thirds of the channel, bit `weak` one third.
uint8_t Channel(uint8_t ega_value, int strong, int weak) {
  int level = 0;
  if (ega_value & (1 << strong)) level += kTwoThirds;
  if (ega_value & (1 << weak)) level += kOneThird;
  return static_cast<uint8_t>(level);
}

}  // namespace

void LoadStandardPalette() {
  for (int entry = 0; entry < 16; ++entry) {
    SetPaletteEntry(entry, kStandardPalette[static_cast<size_t>(entry)]);
  }
}

// Colour 0 shows colour c from now on: entry 0 takes entry c's value, or black for c = 0.
// Colours above 15 count by their low four bits.
void SetBkColor(uint16_t color) {
  if (!GraphicsScreenOpen()) return;
  const unsigned entry = color & 15U;
  SetPaletteEntry(0, entry == 0 ? kStandardPalette[0] : CurrentSurface().palette[entry]);
}

Rgb EgaToRgb(uint8_t ega_value) {
  return Rgb{
      .r = Channel(ega_value, 2, 5), .g = Channel(ega_value, 1, 4), .b = Channel(ega_value, 0, 3)};
}

Rgb ShownRgb(const Surface& surface, uint8_t color) {
  return EgaToRgb(surface.palette[color & 15U]);
}

}  // namespace murvex
