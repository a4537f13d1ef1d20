/*
 * Decodes a PNG from memory or from a file through libpng's simplified interface. Both entry
 * points only begin the read; the shared helper finishes it and fills the image, which stays as it
 * was on failure.
 */
#include "support/png_reading.h"

#include <png.h>

#include <vector>

namespace murvex::testing {

namespace {

// Finishes reading an image libpng has begun, as RGB.
bool FinishAsRgb(png_image& png, RgbImage& image, std::string& why) {
  // The format has to be set before PNG_IMAGE_SIZE, which counts bytes from it: 2 x 2 pixels of
  // RGB take 12 bytes.
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) {
    why = png.message;
    png_image_free(&png);
    return false;
  }
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(bytes.size() / 3);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    image.pixels[i] = Rgb{bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
  }
  return true;
}

}  // namespace

bool DecodePng(std::string_view bytes, RgbImage& image, std::string& why) {
  png_image png{};
  // libpng refuses to begin a read when the version is not filled in.
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    why = png.message;
    return false;
  }
  return FinishAsRgb(png, image, why);
}

bool ReadPngFile(const std::string& path, RgbImage& image, std::string& why) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    why = png.message;
    return false;
  }
  return FinishAsRgb(png, image, why);
}

}  // namespace murvex::testing
