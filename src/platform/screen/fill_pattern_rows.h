// The bitmaps of the fill patterns the chart draws with, by their numbers: shared by the drawing
// that lays them on the screen and the views that recognise them there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace murvex {

// Eight rows, top first; bit 7 is the leftmost pixel. Pixel (x, y) takes bit 7 - (x mod 8) of
// row (y mod 8).
using PatternRows = std::array<uint8_t, 8>;

inline constexpr uint8_t kEmptyPattern = 0;
inline constexpr uint8_t kSolidPattern = 1;
inline constexpr uint8_t kLinePattern = 2;
inline constexpr uint8_t kSlashPattern = 4;
inline constexpr uint8_t kBkSlashPattern = 5;
inline constexpr uint8_t kXHatchPattern = 8;
inline constexpr uint8_t kCloseDotPattern = 11;

inline constexpr PatternRows kEmptyRows = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
inline constexpr PatternRows kSolidRows = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
inline constexpr PatternRows kLineRows = {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};
inline constexpr PatternRows kSlashRows = {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70};
inline constexpr PatternRows kBkSlashRows = {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1};
inline constexpr PatternRows kXHatchRows = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
inline constexpr PatternRows kCloseDotRows = {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00};

// The patterns that are neither empty nor solid, which only their drawing tells apart.
inline constexpr std::array<uint8_t, 5> kDrawnPatterns = {
    kLinePattern, kSlashPattern, kBkSlashPattern, kXHatchPattern, kCloseDotPattern};

// A pattern number the library does not have fills solid, so an area is never left unfilled.
constexpr const PatternRows& PatternOf(uint8_t number) {
  switch (number) {
    case kEmptyPattern:
      return kEmptyRows;
    case kLinePattern:
      return kLineRows;
    case kSlashPattern:
      return kSlashRows;
    case kBkSlashPattern:
      return kBkSlashRows;
    case kXHatchPattern:
      return kXHatchRows;
    case kCloseDotPattern:
      return kCloseDotRows;
    default:
      return kSolidRows;
  }
}

// Whether the pattern sets pixel (x, y) to the fill colour.
constexpr bool PatternSets(const PatternRows& rows, int x, int y) {
  return ((rows[static_cast<size_t>(((y % 8) + 8) % 8)] >> (7 - ((x % 8) + 8) % 8)) & 1) != 0;
}

}  // namespace murvex
