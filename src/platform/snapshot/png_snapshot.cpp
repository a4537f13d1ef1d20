/*
 * Turns a screen surface into PNG bytes in memory: each colour index is first expanded to an RGB
 * triple, then the encoder gets a pointer to the start of each row.
 */
#include "platform/snapshot/png_snapshot.h"

#include <vector>

#include "platform/png/png_encoder.h"
#include "platform/screen/shown_colors.h"

namespace murvex {

namespace {

// The screen's 640 x 350 pixels fill a 4:3 picture, so a pixel is 350/480 as wide as it is high:
// 480 pixels per unit across, 350 down.
constexpr uint32_t kPixelsPerUnitX = 480;
constexpr uint32_t kPixelsPerUnitY = 350;
constexpr size_t kRgbBytes = 3;

std::vector<uint8_t> RgbBytes(const Surface& surface) {
  const ShownPalette palette = ShownPaletteOf(surface);
  std::vector<uint8_t> bytes(surface.pixels.size() * kRgbBytes);
  size_t at = 0;
  for (const uint8_t color : surface.pixels) {
    // Masking keeps the index within 0 to 15 whatever the high bits hold: 0x1F picks entry 15.
    const Rgb rgb = palette[color & 15U];
    bytes[at++] = rgb.r;
    bytes[at++] = rgb.g;
    bytes[at++] = rgb.b;
  }
  return bytes;
}

}  // namespace

bool EncodePngSnapshot(const Surface& surface, std::string& encoded, std::string& why) {
  const std::vector<uint8_t> bytes = RgbBytes(surface);
  PngPicture picture{.kind = PngPicture::Kind::kRgb,
                     .width = kScreenWidth,
                     .height = kScreenHeight,
                     .bit_depth = 8,
                     .rows = {},
                     .palette = {},
                     .x_per_unit = kPixelsPerUnitX,
                     .y_per_unit = kPixelsPerUnitY,
                     .smallest = false};
  const size_t row_bytes = picture.RowBytes();
  // The rows point into `bytes` without copying it, so it must stay alive and unresized until
  // EncodePng returns. At 640 pixels of 3 bytes, row 2 starts at byte 3840.
  for (size_t y = 0; y < static_cast<size_t>(kScreenHeight); ++y) {
    picture.rows.push_back(bytes.data() + y * row_bytes);
  }
  return EncodePng(picture, encoded, why);
}

}  // namespace murvex
