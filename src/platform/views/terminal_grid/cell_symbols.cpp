#include "platform/views/terminal_grid/cell_symbols.h"

#include <array>
#include <cstddef>
#include <utility>

#include "platform/screen/fill_pattern_rows.h"

namespace murvex {

namespace {

// By quadrant mask: the Unicode block elements that show exactly those quadrants.
constexpr std::array<char32_t, 16> kQuadrantSymbols = {
    U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
    U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588'};

// The quadrant masks of each font, the whole halves first: where two masks keep a cell equally
// well, the halves, which every font draws alike, win.
constexpr std::array<uint8_t, 4> kHalfMasks = {0, kTopHalf, kBottomHalf, kWholeCell};
constexpr std::array<uint8_t, 6> kCp437Masks = {0,          kTopHalf,  kBottomHalf,
                                                kWholeCell, kLeftHalf, kRightHalf};
constexpr std::array<uint8_t, 16> kAllMasks = {
    0, kTopHalf, kBottomHalf, kWholeCell, kLeftHalf, kRightHalf, 1, 2, 4, 6, 7, 8, 9, 11, 13, 14};

constexpr char32_t kFullBlock = U'\u2588';

// Unicode's sextants (U+1FB00 on) take every 2 x 3 mask in order but the blank, the whole cell
// and the two columns, which the half blocks already show.
constexpr uint8_t kLeftColumn = 0b010101;
constexpr uint8_t kRightColumn = 0b101010;
constexpr uint8_t kAllSextants = 0b111111;

char32_t SextantSymbol(uint8_t mask) {
  switch (mask) {
    case 0:
      return U' ';
    case kLeftColumn:
      return U'\u258C';
    case kRightColumn:
      return U'\u2590';
    case kAllSextants:
      return kFullBlock;
    default:
      break;
  }
  return U'\U0001FB00' + mask - 1 - (mask > kLeftColumn ? 1 : 0) - (mask > kRightColumn ? 1 : 0);
}

// The 2 x 4 masks that Unicode's octants (U+1CD00 on, in the order of their masks) leave to
// characters of other blocks: the blank and whole cell, the halves and quadrants, the upper and
// lower quarters and three quarters, the middle quarters and the four corner octants.
constexpr std::array<uint8_t, 26> kOctantsElsewhere = {
    0x00, 0x01, 0x02, 0x03, 0x05, 0x0A, 0x0F, 0x14, 0x28, 0x3F, 0x40, 0x50, 0x55,
    0x5F, 0x80, 0xA0, 0xAA, 0xAF, 0xC0, 0xF0, 0xF5, 0xFA, 0xFC, 0xFF, 0x5A, 0xA5};

bool ElsewhereThanOctants(uint8_t mask) {
  for (uint8_t other : kOctantsElsewhere) {
    if (other == mask) return true;
  }
  return false;
}

// An octant mask that is a quadrant mask: each quadrant two octants, one above the other.
constexpr std::array<uint8_t, 4> kOctantsOfQuadrant = {0x05, 0x0A, 0x50, 0xA0};

bool QuadrantOfOctants(uint8_t mask, uint8_t& quadrants) {
  quadrants = 0;
  for (size_t quadrant = 0; quadrant < kOctantsOfQuadrant.size(); ++quadrant) {
    const uint8_t both = kOctantsOfQuadrant[quadrant];
    const auto here = static_cast<uint8_t>(mask & both);
    if (here == both) {
      quadrants = static_cast<uint8_t>(quadrants | (1U << quadrant));
    } else if (here != 0) {
      return false;
    }
  }
  return true;
}

// 0 for the masks this set has no character for: the corner octants and middle quarters, whose
// characters came late to Unicode; the cell takes the nearest mask it has.
char32_t OctantSymbol(uint8_t mask) {
  uint8_t quadrants = 0;
  if (QuadrantOfOctants(mask, quadrants)) return kQuadrantSymbols[quadrants];
  switch (mask) {
    case 0x03:
      return U'\U0001FB82';  // upper one quarter
    case 0x3F:
      return U'\U0001FB85';  // upper three quarters
    case 0xC0:
      return U'\u2582';  // lower one quarter
    case 0xFC:
      return U'\u2586';  // lower three quarters
    default:
      break;
  }
  if (ElsewhereThanOctants(mask)) return 0;
  int before = 0;
  for (uint8_t other : kOctantsElsewhere) {
    if (other < mask) ++before;
  }
  return U'\U0001CD00' + mask - before;
}

// The drawings of each pattern, the best first: the box-drawing lines where the font has them,
// ASCII where nothing else can be written. No two patterns share a character at any stage.
struct PatternDrawings {
  uint8_t pattern;
  std::array<char32_t, 3> unicode;  // 0: no more
  std::array<char32_t, 3> pc;       // the PC's set has no diagonals or diagonal cross
};
constexpr std::array<PatternDrawings, 5> kPatternDrawings = {{
    {kLinePattern, {U'\u2261', U'\u2550', U'='}, {U'\u2550', U'=', 0}},  // ≡ ═: horizontal lines
    {kSlashPattern, {U'\u2571', U'/', 0}, {U'/', 0, 0}},                 // ╱
    {kBkSlashPattern, {U'\u2572', U'\\', 0}, {U'\\', 0, 0}},             // ╲
    {kXHatchPattern, {U'\u2573', U'X', 0}, {U'X', 0, 0}},                // ╳
    {kCloseDotPattern, {U'\u2591', U':', 0}, {U'\u2591', U':', 0}},      // ░
}};

Mosaic MosaicOf(int rows, int masks, char32_t (*symbol)(uint8_t), const CharacterTest& writable) {
  Mosaic mosaic{.rows = rows, .symbols = {{0, U' '}}};
  for (int mask = 1; mask < masks; ++mask) {
    const char32_t character = symbol(static_cast<uint8_t>(mask));
    if (character != 0 && writable(character)) {
      mosaic.symbols.push_back({static_cast<uint8_t>(mask), character});
    }
  }
  return mosaic;
}

}  // namespace

char32_t Mosaic::SymbolOf(uint8_t mask) const {
  for (const Symbol& symbol : symbols) {
    if (symbol.mask == mask) return symbol.character;
  }
  return 0;
}

CellSymbols::CellSymbols(CellCharacters font, const CharacterTest& writable) : font_(font) {
  const CharacterTest can = writable ? writable : [](char32_t) { return true; };
  Mosaic quadrants{.rows = 2, .symbols = {{0, U' '}}};
  auto add_quadrants = [&](const auto& masks) {
    for (uint8_t mask : masks) {
      if (mask != 0 && can(kQuadrantSymbols[mask])) {
        quadrants.symbols.push_back({mask, kQuadrantSymbols[mask]});
      }
    }
  };
  switch (font) {
    case CellCharacters::HalfBlocks:
      add_quadrants(kHalfMasks);
      break;
    case CellCharacters::Cp437:
      add_quadrants(kCp437Masks);
      break;
    case CellCharacters::Quadrants:
    case CellCharacters::Sextants:
    case CellCharacters::Octants:
      add_quadrants(kAllMasks);
      break;
  }
  mosaics_.push_back(std::move(quadrants));
  if (font == CellCharacters::Sextants || font == CellCharacters::Octants) {
    mosaics_.push_back(MosaicOf(3, 64, SextantSymbol, can));
  }
  if (font == CellCharacters::Octants) mosaics_.push_back(MosaicOf(4, 256, OctantSymbol, can));
  if (can(kFullBlock)) ink_symbol_ = kFullBlock;
  const bool pc = font == CellCharacters::Cp437;
  for (const PatternDrawings& drawings : kPatternDrawings) {
    for (char32_t character : pc ? drawings.pc : drawings.unicode) {
      if (character != 0 && can(character)) {
        patterns_.emplace_back(drawings.pattern, character);
        break;
      }
    }
  }
}

char32_t CellSymbols::PatternSymbol(uint8_t pattern) const {
  for (const auto& [drawn, character] : patterns_) {
    if (drawn == pattern) return character;
  }
  return U' ';
}

std::vector<char32_t> CandidateSymbols() {
  std::vector<char32_t> characters(kQuadrantSymbols.begin(), kQuadrantSymbols.end());
  for (int mask = 1; mask < 64; ++mask)
    characters.push_back(SextantSymbol(static_cast<uint8_t>(mask)));
  for (int mask = 1; mask < 256; ++mask) {
    const char32_t character = OctantSymbol(static_cast<uint8_t>(mask));
    if (character != 0) characters.push_back(character);
  }
  for (const PatternDrawings& drawings : kPatternDrawings) {
    for (char32_t character : drawings.unicode) {
      if (character != 0) characters.push_back(character);
    }
    for (char32_t character : drawings.pc) {
      if (character != 0) characters.push_back(character);
    }
  }
  characters.push_back(U'#');
  return characters;
}

}  // namespace murvex
