// Every PNG image MURVEX makes (the snapshot, the icon, kitty's pictures) is encoded here, in
// memory, by libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen/surface.h"

namespace murvex {

struct PngPicture {
  enum class Kind { kRgb, kRgba, kPalette };
  Kind kind = Kind::kRgb;
  int width = 0;
  int height = 0;
  // Bits a pixel for kPalette (1, 2, 4 or 8: the leftmost pixel in the highest bits); 8 a channel
  // otherwise.
  int bit_depth = 8;
  // The rows, top first, each of RowBytes(): RGB or RGBA bytes, or packed palette indices.
  std::vector<const uint8_t*> rows;
  std::vector<Rgb> palette;  // kPalette only
  // The pixels' aspect as pixels per unit across and down (the pHYs chunk); 0: square, none.
  uint32_t x_per_unit = 0;
  uint32_t y_per_unit = 0;
  // Small and still quick: no filter, and zlib's level 6 rather than 9, a little larger and
  // quicker for palette pictures of flat areas, whose first one the user waits for.
  bool smallest = false;
  // Quickest: no filter and zlib's level 3, for a picture made again and again (the snapshot a
  // watch rewrites): a quarter of level 6's time for a fifth more bytes.
  bool quick = false;

  size_t RowBytes() const;
};

// The PNG file's bytes. False, with a one-line reason (libpng's own, or that it is missing), when
// it cannot be made.
bool EncodePng(const PngPicture& picture, std::string& out, std::string& why);

}  // namespace murvex
