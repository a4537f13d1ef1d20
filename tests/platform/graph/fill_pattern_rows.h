// The bitmaps of the library's fill patterns, written out apart from the library's own table, for
// the tests of every drawing that fills with a pattern.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graph/graph.h"

namespace murvex::testing {

struct PatternCase {
  const char* name;
  uint16_t pattern;
  std::array<uint8_t, 8> rows;  // top first, bit 7 leftmost
};

// Every pattern that has a bitmap of its own.
inline const std::vector<PatternCase> kPatternsWithBitmaps = {
    {"Empty", EmptyFill, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"Solid", SolidFill, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"Line", LineFill, {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}},
    {"Slash", SlashFill, {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70}},
    {"BkSlash", BkSlashFill, {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1}},
    {"XHatch", XHatchFill, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
    {"CloseDot", CloseDotFill, {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}},
};

// The pattern's rows as a picture of the pixels from x = left to left + width - 1, in the picture
// notation: `ink` for a 1 bit, '.' for a 0 bit. The pattern is anchored to the screen, so pixel x
// takes bit 7 - (x mod 8).
inline std::vector<std::string> PatternPicture(const std::array<uint8_t, 8>& rows, int left,
                                               int width, char ink) {
  std::vector<std::string> picture;
  for (const uint8_t bits : rows) {
    std::string row;
    for (int x = left; x < left + width; ++x) row += (bits >> (7 - x % 8)) & 1 ? ink : '.';
    picture.push_back(row);
  }
  return picture;
}

}  // namespace murvex::testing
