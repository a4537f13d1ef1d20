/*
 * Turns rows of pixels into the bytes of a PNG file in a string, through libpng loaded at run
 * time. EncodePng checks the picture, gets the library and converts the palette; Encode then
 * drives libpng, which calls back Append with output and OnError on failure. OnError stores the
 * message and jumps back into Encode, which frees libpng's structures and returns false. The
 * callbacks fetch the library again through Png(), so LibPng must have succeeded before Encode
 * runs.
 */
#include "platform/png/png_encoder.h"

#include <csetjmp>
#include <cstdio>

#include "platform/png/libpng_functions.h"

namespace murvex {

namespace {

// libpng reports errors through a callback that must not return; the message is kept here.
struct PngError {
  // Longer messages are cut to 159 characters; empty means that libpng reported nothing.
  char message[160] = "";
};

// The library the encoder loaded; the callbacks get no other way to it.
const LibPngFunctions& Png() {
  std::string ignored;
  // Not null here: EncodePng has already loaded the library before any callback can run.
  return *LibPng(ignored);
}

void OnError(png_structp png, png_const_charp message) {
  auto* error = static_cast<PngError*>(Png().get_error_ptr(png));
  std::snprintf(error->message, sizeof error->message, "%s", message);
  Png().longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void Append(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(Png().get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// Without a flush function libpng would use its own, which takes the io pointer for a FILE*; here
// it is a std::string.
void FlushNothing(png_structp) {}

int ColorType(PngPicture::Kind kind) {
  switch (kind) {
    case PngPicture::Kind::kRgba:
      return PNG_COLOR_TYPE_RGB_ALPHA;
    case PngPicture::Kind::kPalette:
      return PNG_COLOR_TYPE_PALETTE;
    case PngPicture::Kind::kRgb:
      break;
  }
  return PNG_COLOR_TYPE_RGB;
}

bool Fits(const PngPicture& picture) {
  if (picture.width <= 0 || picture.height <= 0) return false;
  if (picture.rows.size() != static_cast<size_t>(picture.height)) return false;
  if (picture.kind != PngPicture::Kind::kPalette) return picture.bit_depth == 8;
  const int depth = picture.bit_depth;
  // Each index must fit the depth: 2 bits allow 1 to 4 colours.
  return (depth == 1 || depth == 2 || depth == 4 || depth == 8) && !picture.palette.empty() &&
         picture.palette.size() <= (size_t{1} << depth);
}

// Holds nothing that needs destroying between setjmp and the end, as longjmp requires.
bool Encode(const LibPngFunctions& png, const PngPicture& picture,
            const std::vector<png_color>& entries, std::string& out, PngError& error) {
  png_structp write = png.create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
  if (write == nullptr) {
    std::snprintf(error.message, sizeof error.message, "out of memory");
    return false;
  }
  png_infop info = png.create_info_struct(write);
  // Errors from the calls below land here a second time, with setjmp returning 1; write and info
  // are set before it, so both can still be freed.
  if (info == nullptr || setjmp(*png.set_longjmp_fn(write, std::longjmp, sizeof(std::jmp_buf)))) {
    // A null info struct comes without a call to OnError, so the message may still be empty.
    if (error.message[0] == '\0') std::snprintf(error.message, sizeof error.message, "no memory");
    png.destroy_write_struct(&write, &info);
    return false;
  }
  png.set_write_fn(write, &out, Append, FlushNothing);
  png.set_IHDR(write, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), picture.bit_depth, ColorType(picture.kind),
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!entries.empty()) png.set_PLTE(write, info, entries.data(), static_cast<int>(entries.size()));
  if (picture.x_per_unit != 0 && picture.y_per_unit != 0) {
    png.set_pHYs(write, info, picture.x_per_unit, picture.y_per_unit, PNG_RESOLUTION_UNKNOWN);
  }
  if (picture.smallest || picture.quick) {
    png.set_filter(write, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    // When both flags are set, quick wins.
    png.set_compression_level(write, picture.quick ? 3 : 6);
  }
  png.write_info(write, info);
  // libpng takes row pointers to non-const bytes but only reads them when writing.
  png.write_image(write, const_cast<png_bytepp>(picture.rows.data()));
  png.write_end(write, info);
  png.destroy_write_struct(&write, &info);
  return true;
}

}  // namespace

size_t PngPicture::RowBytes() const {
  switch (kind) {
    case Kind::kRgb:
      return static_cast<size_t>(width) * 3;
    case Kind::kRgba:
      return static_cast<size_t>(width) * 4;
    case Kind::kPalette:
      break;
  }
  // Rounds up to whole bytes: 10 pixels of 1 bit give (10 + 7) / 8 = 2.
  return (static_cast<size_t>(width) * static_cast<size_t>(bit_depth) + 7) / 8;
}

bool EncodePng(const PngPicture& picture, std::string& out, std::string& why) {
  out.clear();
  if (!Fits(picture)) {
    why = "the image's size does not match its pixels";
    return false;
  }
  const LibPngFunctions* png = LibPng(why);
  if (png == nullptr) return false;
  // Built here rather than in Encode, where a jump would skip the vector's destructor.
  std::vector<png_color> entries;
  for (const Rgb& rgb : picture.palette) entries.push_back(png_color{rgb.r, rgb.g, rgb.b});
  PngError error;
  if (!Encode(*png, picture, entries, out, error)) {
    // Drops the part already appended, so a failure leaves out empty.
    out.clear();
    why = error.message;
    return false;
  }
  return true;
}

}  // namespace murvex
