// Where the 640 x 350 picture stands in a window: at the 4:3 of the monitor the EGA screen was
// made for, as large as fits, centred, the rest left black.
#pragma once

#include "platform/screen/pixel_rect.h"

namespace murvex {

// The window's drawable size in pixels (on a HiDPI screen more than its size in points). A window
// smaller than the picture gets it scaled down, never cut.
inline PixelRect PictureAreaIn(int output_width, int output_height) {
  if (output_width <= 0 || output_height <= 0) return {};
  // As wide as the height allows, or as high as the width allows.
  int width = output_height * 4 / 3;
  int height = output_height;
  if (width > output_width) {
    width = output_width;
    height = output_width * 3 / 4;
  }
  return PixelRect{(output_width - width) / 2, (output_height - height) / 2, width, height};
}

// Nearest-neighbour scaling: the source pixel (of `source_size` along one axis) that the shown
// pixel `shown` (of `shown_size`) takes, the one under the shown pixel's centre.
constexpr int SourceUnderCentre(int shown, int shown_size, int source_size) {
  return (2 * shown + 1) * source_size / (2 * shown_size);
}

}  // namespace murvex
