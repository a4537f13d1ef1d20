#include "platform/views/terminal_grid/cell_symbols.h"

#include <cstddef>

#include "platform/screen/fill_pattern_rows.h"

namespace murvex {

namespace {

// By mask: the Unicode block elements that show exactly those quadrants.
constexpr std::array<char32_t, 16> kQuadrantSymbols = {
    U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
    U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588'};

constexpr std::array<uint8_t, 16> kHalfMasks = {0, kTopHalf, kBottomHalf, kWholeCell};
constexpr std::array<uint8_t, 16> kCp437Masks = {0,          kTopHalf,  kBottomHalf,
                                                 kWholeCell, kLeftHalf, kRightHalf};
constexpr std::array<uint8_t, 16> kAllMasks = {
    0, kTopHalf, kBottomHalf, kWholeCell, kLeftHalf, kRightHalf, 1, 2, 4, 6, 7, 8, 9, 11, 13, 14};

}  // namespace

const std::array<uint8_t, 16>& SymbolMasks(CellCharacters characters, int& count) {
  switch (characters) {
    case CellCharacters::HalfBlocks:
      count = 4;
      return kHalfMasks;
    case CellCharacters::Cp437:
      count = 6;
      return kCp437Masks;
    case CellCharacters::Quadrants:
      break;
  }
  count = 16;
  return kAllMasks;
}

bool HasSymbol(CellCharacters characters, uint8_t mask) {
  int count = 0;
  const auto& masks = SymbolMasks(characters, count);
  for (int i = 0; i < count; ++i) {
    if (masks[static_cast<size_t>(i)] == mask) return true;
  }
  return false;
}

char32_t SymbolOf(uint8_t mask) { return kQuadrantSymbols[mask & 15U]; }

char32_t PatternSymbol(CellCharacters characters, uint8_t pattern) {
  // The PC's set has no diagonals or diagonal cross: ASCII's slashes and X stand in for them.
  const bool pc = characters == CellCharacters::Cp437;
  switch (pattern) {
    case kLinePattern:
      return pc ? U'\u2550' : U'\u2261';  // ═ or ≡: horizontal lines
    case kSlashPattern:
      return pc ? U'/' : U'\u2571';  // ╱
    case kBkSlashPattern:
      return pc ? U'\\' : U'\u2572';  // ╲
    case kXHatchPattern:
      return pc ? U'X' : U'\u2573';  // ╳
    case kCloseDotPattern:
      return U'\u2591';  // ░, in both sets
    default:
      return U' ';
  }
}

}  // namespace murvex
