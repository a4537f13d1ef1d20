#include "platform/snapshot/png_snapshot.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace murvex {

namespace {

// The screen's 640 x 350 pixels fill a 4:3 picture, so a pixel is 350/480 as wide as it is high:
// 480 pixels per unit across, 350 down.
constexpr png_uint_32 kPixelsPerUnitX = 480;
constexpr png_uint_32 kPixelsPerUnitY = 350;
constexpr int kRgbBytes = 3;
constexpr int kRgbaBytes = 4;
// How many temporary names are tried before giving up (one is enough unless an old one is left).
constexpr int kTemporaryNameTries = 100;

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

// Holds nothing that needs destroying between setjmp and the end, as longjmp requires.
bool Encode(FILE* file, const PngImage& image, png_bytep* rows, PngError& error) {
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
  png_init_io(png, file);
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

// A new file beside `path`, under a name no one else uses. Returns -1 with errno set on failure.
int CreateTemporary(const std::string& path, std::string& temporary) {
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    temporary = path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool Fail(std::string& why, const std::string& reason, const std::string& temporary) {
  why = reason;
  if (!temporary.empty()) unlink(temporary.c_str());
  return false;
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

  std::string temporary;
  const int fd = CreateTemporary(path, temporary);
  if (fd < 0) return Fail(why, std::strerror(errno), {});
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    const std::string reason = std::strerror(errno);
    close(fd);
    return Fail(why, reason, temporary);
  }
  PngError error;
  bool written = Encode(file, image, rows.data(), error);
  std::string reason = error.message;
  if (std::fflush(file) != 0 && written) {
    written = false;
    reason = std::strerror(errno);
  }
  if (std::fclose(file) != 0 && written) {
    written = false;
    reason = std::strerror(errno);
  }
  if (!written) return Fail(why, reason, temporary);
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    return Fail(why, std::strerror(errno), temporary);
  }
  return true;
}

}  // namespace murvex
