// The characters a grid cell is drawn with: block symbols that split it into parts, each part in
// one of the cell's two colours, and a drawing in characters for each fill pattern. Which of them
// a terminal gets depends on the characters its font holds and on those the user's locale can
// write in one cell.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/terminal/terminal_table.h"

namespace murvex {

// Quadrant masks: bit 0 the top left quadrant, 1 the top right, 2 the bottom left, 3 the bottom
// right; a set bit shows the cell's ink, a clear one its paper.
inline constexpr uint8_t kTopHalf = 0b0011;
inline constexpr uint8_t kBottomHalf = 0b1100;
inline constexpr uint8_t kLeftHalf = 0b0101;
inline constexpr uint8_t kRightHalf = 0b1010;
inline constexpr uint8_t kWholeCell = 0b1111;

// One way of splitting a cell: 2 parts across and `rows` down, one mask bit for each part, row by
// row from the top left (bit 0 the top left part, bit 1 the top right, bit 2 the left one of the
// second row, ...). For 2 rows these are the quadrant masks above.
struct Mosaic {
  struct Symbol {
    uint8_t mask;
    char32_t character;
    bool operator==(const Symbol&) const = default;
  };
  int rows = 2;
  // The masks its characters show, each with its character: the blank (mask 0) always, first.
  std::vector<Symbol> symbols;
  // The character for `mask`, or 0 where the set has none.
  char32_t SymbolOf(uint8_t mask) const;
  bool operator==(const Mosaic&) const = default;
};

// Whether a character may be written: the user's locale writes it in one cell. Empty: any may.
using CharacterTest = std::function<bool(char32_t)>;

class CellSymbols {
 public:
  // The symbols of `font` that `writable` lets through.
  CellSymbols(CellCharacters font = CellCharacters::HalfBlocks, const CharacterTest& writable = {});

  CellCharacters Font() const { return font_; }
  // The splits a cell can be drawn with, finest last; the 2 x 2 one always comes first (with its
  // blank at least: a cell in one colour).
  const std::vector<Mosaic>& Mosaics() const { return mosaics_; }
  const Mosaic& Quadrants() const { return mosaics_.front(); }
  // The drawing of a fill pattern in one character, U' ' for a pattern without one. Each pattern
  // the chart uses has its own, and no two the same.
  char32_t PatternSymbol(uint8_t pattern) const;
  // What shows a whole cell in ink where there is no colour: the full block, or a '#' where that
  // cannot be written.
  char32_t InkSymbol() const { return ink_symbol_; }

  bool operator==(const CellSymbols&) const = default;

 private:
  CellCharacters font_;
  std::vector<Mosaic> mosaics_;
  std::vector<std::pair<uint8_t, char32_t>> patterns_;
  char32_t ink_symbol_ = U'#';
};

// Every character CellSymbols may take, for any font: what a locale is asked about.
std::vector<char32_t> CandidateSymbols();

}  // namespace murvex
