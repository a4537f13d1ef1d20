// The characters a grid cell is drawn with: block symbols that split it into quadrants, each
// quadrant in one of the cell's two colours, and a drawing in characters for each fill pattern.
// Which of them a terminal gets depends on the characters its font holds.
#pragma once

#include <array>
#include <cstdint>

namespace murvex {

// Quadrant masks: bit 0 the top left quadrant, 1 the top right, 2 the bottom left, 3 the bottom
// right; a set bit shows the cell's ink, a clear one its paper.
inline constexpr uint8_t kTopHalf = 0b0011;
inline constexpr uint8_t kBottomHalf = 0b1100;
inline constexpr uint8_t kLeftHalf = 0b0101;
inline constexpr uint8_t kRightHalf = 0b1010;
inline constexpr uint8_t kWholeCell = 0b1111;

enum class CellCharacters {
  HalfBlocks,  // the upper and lower half blocks only
  Cp437,       // what the PC's own character set holds (the Linux console's font): the four halves
  Quadrants,   // every quadrant block of Unicode
};

// Whether the set has a symbol for `mask`.
bool HasSymbol(CellCharacters characters, uint8_t mask);
// The symbol for `mask`, which the set must have.
char32_t SymbolOf(uint8_t mask);
// The masks of the set, the whole halves first.
const std::array<uint8_t, 16>& SymbolMasks(CellCharacters characters, int& count);

// The drawing of a fill pattern in one character of the set, U' ' for a pattern without one.
// Each pattern the chart uses has its own.
char32_t PatternSymbol(CellCharacters characters, uint8_t pattern);

}  // namespace murvex
