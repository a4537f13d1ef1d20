// The graphics screen as a PNG image, for --snapshot; and the PNG writer it uses, for other images
// drawn with the graphics library (the program's icon).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen/surface.h"

namespace murvex {

// Writes `surface` to `path` as a 640 x 350 RGB PNG: one image pixel per screen pixel, each in the
// RGB its palette entry shows, with the screen's pixel aspect (350 : 480, the 4:3 picture) in the
// pHYs chunk. Where it goes, for each kind of path, is WriteSnapshotFile's business. False, with a
// one-line reason, when it cannot be written.
bool WritePngSnapshot(const Surface& surface, const std::string& path, std::string& why);
// The same image as the bytes of a PNG file, in `encoded`.
bool EncodePngSnapshot(const Surface& surface, std::string& encoded, std::string& why);

// An 8-bit RGB or RGBA image, row by row, top row first.
struct PngImage {
  int width = 0;
  int height = 0;
  bool alpha = false;
  std::vector<uint8_t> bytes;  // width x height x (3 or 4)
  // The pixels' aspect as pixels per unit across and down (the pHYs chunk); 0: square, none.
  uint32_t x_per_unit = 0;
  uint32_t y_per_unit = 0;
};

// Writes `image` to `path` as WritePngSnapshot does (see WriteSnapshotFile). False, with a
// one-line reason, when it cannot be written.
bool WritePng(const PngImage& image, const std::string& path, std::string& why);

}  // namespace murvex
