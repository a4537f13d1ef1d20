// What a person sees: one RGB value per pixel, of a screen, an image file or a window.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/screen/surface.h"

namespace murvex::testing {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row by row
  Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

}  // namespace murvex::testing
