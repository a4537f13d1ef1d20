#include "platform/snapshot/png_snapshot.h"
#include "platform/screen/shown_colors.h"

#include <vector>

#include "platform/png/png_encoder.h"
#include "platform/snapshot/snapshot_file.h"

namespace murvex {

bool EncodePngImage(const PngImage& image, std::string& encoded, std::string& why);

namespace {

// The screen's 640 x 350 pixels fill a 4:3 picture, so a pixel is 350/480 as wide as it is high:
// 480 pixels per unit across, 350 down.
constexpr uint32_t kPixelsPerUnitX = 480;
constexpr uint32_t kPixelsPerUnitY = 350;
constexpr int kRgbBytes = 3;

PngImage RgbImage(const Surface& surface) {
  PngImage image{.width = kScreenWidth,
                 .height = kScreenHeight,
                 .alpha = false,
                 .bytes = {},
                 .x_per_unit = kPixelsPerUnitX,
                 .y_per_unit = kPixelsPerUnitY};
  image.bytes.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight * kRgbBytes);
  size_t at = 0;
  for (const uint8_t color : surface.pixels) {
    const Rgb rgb = ShownRgb(surface, color);
    image.bytes[at++] = rgb.r;
    image.bytes[at++] = rgb.g;
    image.bytes[at++] = rgb.b;
  }
  return image;
}

}  // namespace

bool WritePngSnapshot(const Surface& surface, const std::string& path, std::string& why) {
  return WritePng(RgbImage(surface), path, why);
}

bool EncodePngSnapshot(const Surface& surface, std::string& encoded, std::string& why) {
  return EncodePngImage(RgbImage(surface), encoded, why);
}

bool EncodePngImage(const PngImage& image, std::string& encoded, std::string& why) {
  PngPicture picture{.kind = image.alpha ? PngPicture::Kind::kRgba : PngPicture::Kind::kRgb,
                     .width = image.width,
                     .height = image.height,
                     .bit_depth = 8,
                     .rows = {},
                     .palette = {},
                     .x_per_unit = image.x_per_unit,
                     .y_per_unit = image.y_per_unit,
                     .smallest = false};
  const size_t row_bytes = picture.RowBytes();
  if (image.width <= 0 || image.height <= 0 ||
      image.bytes.size() != row_bytes * static_cast<size_t>(image.height)) {
    why = "the image's size does not match its pixels";
    return false;
  }
  for (size_t y = 0; y < static_cast<size_t>(image.height); ++y) {
    picture.rows.push_back(image.bytes.data() + y * row_bytes);
  }
  return EncodePng(picture, encoded, why);
}

bool WritePng(const PngImage& image, const std::string& path, std::string& why) {
  // The whole image is made first: a file is touched only once there is something to put in it.
  std::string encoded;
  if (!EncodePngImage(image, encoded, why)) return false;
  return WriteSnapshotFile(path, encoded, why);
}

}  // namespace murvex
