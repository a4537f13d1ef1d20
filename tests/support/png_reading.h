// PNG images read back by libpng itself, as RGB, for comparing what MURVEX wrote. libpng's simple
// reading expands any colour type: a palette image (the snapshot, kitty's pictures) comes back
// as the RGB of each pixel's entry.
#pragma once

#include <string>
#include <string_view>

#include "support/rgb_image.h"

namespace murvex::testing {

// The image in `bytes`, or in the file at `path`; false, with libpng's reason, when it cannot be
// read.
bool DecodePng(std::string_view bytes, RgbImage& image, std::string& why);
bool ReadPngFile(const std::string& path, RgbImage& image, std::string& why);

}  // namespace murvex::testing
