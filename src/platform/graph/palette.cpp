#include "platform/graph/palette.h"

#include <array>
#include <cstdint>

#include "platform/graph/current_surface.h"
#include "platform/graph/graph.h"
#include "platform/graph/surface_writes.h"

namespace murvex {

namespace {

// The standard EGA values of the 16 colour numbers.
constexpr std::array<uint8_t, 16> kStandardPalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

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

}  // namespace murvex
