#include "platform/snapshot/png_snapshot.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/snapshot/snapshot_file.h"

namespace murvex {

namespace {

// The screen's 640 x 350 pixels fill a 4:3 picture, so a pixel is 350/480 as wide as it is high:
// 480 pixels per unit across, 350 down.
constexpr png_uint_32 kPixelsPerUnitX = 480;
constexpr png_uint_32 kPixelsPerUnitY = 350;
constexpr int kRgbBytes = 3;
constexpr int kRgbaBytes = 4;

// libpng reports errors through a callback that must not return; the message is kept here.
struct PngError {
  char message[160] = "";
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<PngError*>(png_get_error_ptr(png));
  std::snprintf(error->message, sizeof error->message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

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

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<png_byte>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// Holds nothing that needs destroying between setjmp and the end, as longjmp requires.
bool Encode(std::vector<png_byte>& out, const PngImage& image, png_bytep* rows, PngError& error) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
  if (png == nullptr) {
    std::snprintf(error.message, sizeof error.message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    if (error.message[0] == '\0') std::snprintf(error.message, sizeof error.message, "no memory");
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendBytes, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8,
               image.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (image.x_per_unit != 0 && image.y_per_unit != 0) {
    png_set_pHYs(png, info, image.x_per_unit, image.y_per_unit, PNG_RESOLUTION_UNKNOWN);
  }
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePngSnapshot(const Surface& surface, const std::string& path, std::string& why) {
  return WritePng(RgbImage(surface), path, why);
}

bool WritePng(const PngImage& image, const std::string& path, std::string& why) {
  const size_t row_bytes =
      static_cast<size_t>(image.width) * (image.alpha ? kRgbaBytes : kRgbBytes);
  if (image.width <= 0 || image.height <= 0 ||
      image.bytes.size() != row_bytes * static_cast<size_t>(image.height)) {
    why = "the image's size does not match its pixels";
    return false;
  }
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  for (size_t y = 0; y < rows.size(); ++y) {
    // libpng takes row pointers to non-const bytes but only reads them when writing.
    rows[y] = const_cast<png_bytep>(image.bytes.data() + y * row_bytes);
  }

  // The whole image is made first: a file is touched only once there is something to put in it.
  std::vector<png_byte> encoded;
  PngError error;
  if (!Encode(encoded, image, rows.data(), error)) {
    why = error.message;
    return false;
  }
  return WriteSnapshotFile(
      path, std::string_view(reinterpret_cast<const char*>(encoded.data()), encoded.size()), why);
}

}  // namespace murvex
