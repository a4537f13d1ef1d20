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
// Four bits a pixel: the screen's sixteen colours are the image's palette.
constexpr int kBitsPerPixel = 4;
constexpr size_t kPaletteEntries = 16;

// Two pixels a byte, the left one in the high bits.
std::vector<uint8_t> PackedIndices(const Surface& surface) {
  const size_t row_bytes = static_cast<size_t>(kScreenWidth) / 2;
  std::vector<uint8_t> bytes(row_bytes * static_cast<size_t>(kScreenHeight));
  const uint8_t* pixel = surface.pixels.data();
  for (uint8_t& byte : bytes) {
    byte = static_cast<uint8_t>(((pixel[0] & 15U) << 4) | (pixel[1] & 15U));
    pixel += 2;
  }
  return bytes;
}

}  // namespace

bool EncodePngSnapshot(const Surface& surface, std::string& encoded, std::string& why) {
  const std::vector<uint8_t> bytes = PackedIndices(surface);
  const ShownPalette shown = ShownPaletteOf(surface);
  PngPicture picture{.kind = PngPicture::Kind::kPalette,
                     .width = kScreenWidth,
                     .height = kScreenHeight,
                     .bit_depth = kBitsPerPixel,
                     .rows = {},
                     .palette = std::vector<Rgb>(shown.begin(), shown.begin() + kPaletteEntries),
                     .x_per_unit = kPixelsPerUnitX,
                     .y_per_unit = kPixelsPerUnitY,
                     .smallest = false,
                     .quick = true};
  const size_t row_bytes = picture.RowBytes();
  for (size_t y = 0; y < static_cast<size_t>(kScreenHeight); ++y) {
    picture.rows.push_back(bytes.data() + y * row_bytes);
  }
  return EncodePng(picture, encoded, why);
}

}  // namespace murvex
