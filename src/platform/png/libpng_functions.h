// libpng, loaded when the first PNG image is made rather than with the program: most runs (the
// chart in a terminal or a window, --help, --drives) make none, and loading libpng and zlib with
// every start cost a headless run a tenth of what df costs in all.
#pragma once

#include <png.h>

#include <string>

namespace murvex {

// The functions of libpng the encoder calls, by the types png.h gives them.
struct LibPngFunctions {
  decltype(&png_create_write_struct) create_write_struct = nullptr;
  decltype(&png_create_info_struct) create_info_struct = nullptr;
  decltype(&png_destroy_write_struct) destroy_write_struct = nullptr;
  decltype(&png_set_longjmp_fn) set_longjmp_fn = nullptr;
  decltype(&png_longjmp) longjmp = nullptr;
  decltype(&png_get_error_ptr) get_error_ptr = nullptr;
  decltype(&png_get_io_ptr) get_io_ptr = nullptr;
  decltype(&png_set_write_fn) set_write_fn = nullptr;
  decltype(&png_set_IHDR) set_IHDR = nullptr;
  decltype(&png_set_PLTE) set_PLTE = nullptr;
  decltype(&png_set_pHYs) set_pHYs = nullptr;
  decltype(&png_set_filter) set_filter = nullptr;
  decltype(&png_set_compression_level) set_compression_level = nullptr;
  decltype(&png_write_info) write_info = nullptr;
  decltype(&png_write_image) write_image = nullptr;
  decltype(&png_write_end) write_end = nullptr;
};

// The shared object of the libpng the program was built with: libpng16.so.16.
std::string LibPngFileName();

// libpng's functions, loaded from `file` on the first call and kept; null, with a one-line
// reason, when it cannot be loaded or lacks one of them.
const LibPngFunctions* LoadLibPng(const std::string& file, std::string& why);
// The same from LibPngFileName().
const LibPngFunctions* LibPng(std::string& why);

}  // namespace murvex
