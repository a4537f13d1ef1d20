// The characters the grid draws with: the splits of a cell each font and locale give, the code
// points of the finer mosaics, and what the chart sends in locales of many codesets.
#include "platform/views/terminal_grid/cell_symbols.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/characters/utf8.h"
#include "platform/screen/fill_pattern_rows.h"
#include "platform/screen/screen_changes.h"
#include "platform/views/terminal_grid/terminal_grid_view.h"
#include "support/program_run.h"
#include "support/surface_picture.h"
#include "support/terminal_bytes.h"

namespace murvex::testing {
namespace {

std::string Utf8(char32_t character) {
  std::string bytes;
  AppendUtf8(bytes, character);
  return bytes;
}

std::vector<int> RowsOf(const CellSymbols& symbols) {
  std::vector<int> rows;
  for (const Mosaic& mosaic : symbols.Mosaics()) rows.push_back(mosaic.rows);
  return rows;
}

std::set<int> MasksOf(const Mosaic& mosaic) {
  std::set<int> masks;
  for (const Mosaic::Symbol& symbol : mosaic.symbols) masks.insert(symbol.mask);
  return masks;
}

// Which splits a font gives, and which of their masks a locale lets through.
TEST(CellSymbols, EachFontAndLocaleGiveTheirOwnSplits) {
  const std::set<char32_t> quadrant_only = {U'▘', U'▝', U'▖', U'▗', U'▚',
                                            U'▞', U'▛', U'▜', U'▙', U'▟'};
  const CharacterTest ascii = [](char32_t c) { return c < 0x80; };
  const CharacterTest no_quadrants = [&](char32_t c) { return !quadrant_only.contains(c); };
  const CharacterTest no_octants = [](char32_t c) { return c < 0x1CD00 || c > 0x1CDE5; };
  struct Case {
    const char* name;
    CellCharacters font;
    CharacterTest writable;
    std::vector<int> rows;
    std::vector<size_t> symbols;  // of each split, the blank counted
  };
  const Case cases[] = {
      {"half blocks", CellCharacters::HalfBlocks, {}, {2}, {4}},
      {"the PC's set", CellCharacters::Cp437, {}, {2}, {6}},
      {"quadrants", CellCharacters::Quadrants, {}, {2}, {16}},
      {"sextants", CellCharacters::Sextants, {}, {2, 3}, {16, 64}},
      // 250: all but the corner octants and the middle quarters, left to the nearest.
      {"octants", CellCharacters::Octants, {}, {2, 3, 4}, {16, 64, 250}},
      {"octants of unknown width", CellCharacters::Octants, no_octants, {2, 3, 4}, {16, 64, 20}},
      {"quadrants the locale lacks", CellCharacters::Quadrants, no_quadrants, {2}, {6}},
      {"ASCII: whole cells", CellCharacters::Quadrants, ascii, {2}, {1}},
      {"ASCII on sextants", CellCharacters::Sextants, ascii, {2, 3}, {1, 1}},
  };
  for (const Case& c : cases) {
    const CellSymbols symbols(c.font, c.writable);
    EXPECT_EQ(RowsOf(symbols), c.rows) << c.name;
    std::vector<size_t> counts;
    for (const Mosaic& mosaic : symbols.Mosaics()) {
      counts.push_back(mosaic.symbols.size());
      ASSERT_FALSE(mosaic.symbols.empty());
      EXPECT_EQ(mosaic.symbols.front(), (Mosaic::Symbol{0, U' '})) << c.name;
      std::set<char32_t> characters;
      for (const Mosaic::Symbol& symbol : mosaic.symbols) {
        EXPECT_TRUE(!c.writable || c.writable(symbol.character)) << c.name;
        characters.insert(symbol.character);
      }
      EXPECT_EQ(characters.size(), mosaic.symbols.size()) << c.name << ": a character twice";
    }
    EXPECT_EQ(counts, c.symbols) << c.name;
  }
  EXPECT_EQ(MasksOf(CellSymbols(CellCharacters::Quadrants, no_quadrants).Quadrants()),
            (std::set<int>{0, kTopHalf, kBottomHalf, kWholeCell, kLeftHalf, kRightHalf}));
}

// Unicode gives the sextants and octants in the order of their masks, leaving out those that
// older blocks show: an error of one shifts every symbol after it.
TEST(CellSymbols, FinerMosaicsTakeUnicodesCodePoints) {
  const CellSymbols symbols(CellCharacters::Octants);
  const Mosaic& sextants = symbols.Mosaics()[1];
  const Mosaic& octants = symbols.Mosaics()[2];
  struct Case {
    const Mosaic& mosaic;
    uint8_t mask;
    char32_t expected;
  };
  const Case cases[] = {
      {sextants, 0b000001, U'\U0001FB00'},  // sextant-1
      {sextants, 0b010100, U'\U0001FB13'},  // sextant-35, just before the left column
      {sextants, 0b010101, U'▌'},
      {sextants, 0b010110, U'\U0001FB14'},  // sextant-235, just after it
      {sextants, 0b101010, U'▐'},
      {sextants, 0b111110, U'\U0001FB3B'},  // sextant-23456, the last
      {sextants, 0b111111, U'█'},
      {sextants, 0b000011, U'\U0001FB02'},  // the top third
      {octants, 0x04, U'\U0001CD00'},       // octant-3, the first
      {octants, 0x10, U'\U0001CD09'},       // octant-5
      {octants, 0x13, U'\U0001CD0C'},       // octant-125
      {octants, 0xFE, U'\U0001CDE5'},       // octant-2345678, the last
      {octants, 0x0F, U'▀'},
      {octants, 0x55, U'▌'},
      {octants, 0x05, U'▘'},
      {octants, 0x5A, U'▞'},
      {octants, 0xC0, U'▂'},
      {octants, 0x03, U'\U0001FB82'},
      {octants, 0x01, 0},  // a corner octant: not in this set
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.mosaic.SymbolOf(c.mask), c.expected) << "mask " << int{c.mask};
  }
  std::set<char32_t> in_range;
  for (const Mosaic::Symbol& symbol : octants.symbols) {
    if (symbol.character >= 0x1CD00 && symbol.character <= 0x1CDE5) {
      in_range.insert(symbol.character);
    }
  }
  EXPECT_EQ(in_range.size(), 230U) << "every octant of the block, each for one mask";
}

// Each pattern keeps a drawing of its own in every font and locale, ASCII included.
TEST(CellSymbols, EachPatternHasItsOwnDrawingInEveryLocale) {
  const CharacterTest ascii = [](char32_t c) { return c < 0x80; };
  const CharacterTest koi8 = [](char32_t c) {
    return c < 0x80 || std::u32string_view(U"▀▄█▌▐░═").find(c) != std::u32string_view::npos;
  };
  for (CellCharacters font : {CellCharacters::HalfBlocks, CellCharacters::Cp437,
                              CellCharacters::Quadrants, CellCharacters::Sextants}) {
    for (const auto& [name, writable] : std::vector<std::pair<const char*, CharacterTest>>{
             {"any", {}}, {"ASCII", ascii}, {"KOI8-R", koi8}}) {
      const CellSymbols symbols(font, writable);
      std::set<char32_t> drawings;
      for (uint8_t pattern : kDrawnPatterns) {
        const char32_t drawing = symbols.PatternSymbol(pattern);
        EXPECT_NE(drawing, U' ') << name << ", pattern " << int{pattern};
        EXPECT_TRUE(!writable || writable(drawing)) << name << ", pattern " << int{pattern};
        drawings.insert(drawing);
      }
      EXPECT_EQ(drawings.size(), kDrawnPatterns.size()) << name << ": two patterns alike";
    }
  }
}

// A locale's answers, as the scripted host gives them.
struct Locale {
  const char* name;
  bool utf8 = true;
  std::set<char32_t> not_one_cell;
  std::map<char32_t, char> bytes;  // not UTF-8: the characters beyond ASCII
};

void Apply(const Locale& locale, ScriptedHost& host) {
  host.locale_utf8 = locale.utf8;
  host.locale_not_one_cell = locale.not_one_cell;
  host.locale_bytes = locale.bytes;
}

// The characters the shown bytes stand for in the locale's codeset; false where a byte or
// character is none the locale writes in one cell.
bool ReadInLocale(const Locale& locale, const std::string& shown, std::u32string& characters,
                  std::string& why) {
  std::map<char, char32_t> by_byte;
  for (const auto& [character, byte] : locale.bytes) by_byte[byte] = character;
  std::string_view rest = shown;
  while (!rest.empty()) {
    const auto byte = static_cast<unsigned char>(rest.front());
    if (!locale.utf8) {
      if (byte >= 0x80 && !by_byte.contains(rest.front())) {
        why = "byte " + std::to_string(byte) + " is not in the codeset";
        return false;
      }
      characters += byte < 0x80 ? char32_t{byte} : by_byte[rest.front()];
      rest.remove_prefix(1);
      continue;
    }
    const Utf8Step step = DecodeUtf8(rest);
    if (step.kind != Utf8Kind::Character) {
      why = "bytes that are no UTF-8";
      return false;
    }
    if (locale.not_one_cell.contains(step.code_point)) {
      why = "U+" + std::to_string(step.code_point) + " is not one cell wide";
      return false;
    }
    characters += step.code_point;
    rest.remove_prefix(step.length);
  }
  return true;
}

std::string Sent(const Surface& surface, const Locale& locale, const std::string& term,
                 bool color = true) {
  ScriptedHost host;
  host.environment = {{"TERM", term}};
  host.color_allowed = color;
  Apply(locale, host);
  TerminalGridView view(host, host.Profile());
  std::string why;
  EXPECT_TRUE(view.Open(why)) << why;
  ScreenChanges changes;
  std::string keys;
  view.Refresh(surface, changes.Take(surface), keys);
  return host.output;
}

Surface Chart(const char* tail) {
  ScriptedHost host = ExampleHost();
  host.keys = {{.after_reads = 2, .bytes = "x"}};
  return ChartScreen(host, tail);
}

// The whole chart, in both schemes, sends only characters the locale writes in one cell, in its
// codeset: the finest set of blocks it has, whole cells where it has none.
TEST(CellSymbols, TheChartSendsOnlyWhatTheLocaleWritesInOneCell) {
  const std::u32string quadrant_only = U"▘▝▖▗▚▞▛▜▙▟";
  const std::u32string halves = U"▀▄";
  const std::u32string blocks = U"▘▝▖▗▚▞▛▜▙▟▀▄▌▐█";
  const Locale utf8{"UTF-8", true, {}, {}};
  const Locale without_quadrants{"UTF-8, quadrants of unknown width",
                                 true,
                                 std::set<char32_t>(quadrant_only.begin(), quadrant_only.end()),
                                 {}};
  const Locale ascii{"C (ASCII)", false, {}, {}};
  const Locale latin1{"ISO-8859-1", false, {}, {{U'·', '\xB7'}, {U'é', '\xE9'}, {U'°', '\xB0'}}};
  const Locale koi8{"KOI8-R",
                    false,
                    {},
                    {{U'▀', '\x8B'},
                     {U'▄', '\x8C'},
                     {U'█', '\x8D'},
                     {U'▌', '\x8E'},
                     {U'▐', '\x8F'},
                     {U'░', '\x90'},
                     {U'═', '\xA0'}}};
  struct Case {
    const Locale& locale;
    const char* term;
    std::u32string some_of;  // at least one of these is drawn
    std::u32string none_of;  // and none of these
  };
  const Case cases[] = {
      {utf8, "xterm", quadrant_only, U""},    {without_quadrants, "xterm", halves, U""},
      {utf8, "linux", halves, quadrant_only}, {koi8, "xterm", halves, U""},
      {koi8, "linux", halves, U""},           {ascii, "xterm", U"", blocks},
      {latin1, "xterm", U"", blocks},
  };
  for (const char* tail : {"", "/m"}) {
    const Surface surface = Chart(tail);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.locale.name) + ", TERM=" + c.term + " " + tail);
      std::u32string characters;
      std::string why;
      ASSERT_TRUE(
          ReadInLocale(c.locale, ShownBytes(Sent(surface, c.locale, c.term)), characters, why))
          << why;
      EXPECT_NE(characters.find(U"Current Time:"), std::u32string::npos) << "the texts";
      if (!c.some_of.empty()) {
        EXPECT_NE(characters.find_first_of(c.some_of), std::u32string::npos) << "none drawn";
      }
      EXPECT_EQ(characters.find_first_of(c.none_of), std::u32string::npos);
      for (char32_t character : characters) {
        EXPECT_TRUE(character >= 0x20 && character != 0x7F) << "a control";
      }
    }
  }
}

// Without colours and without blocks, what differs from the background is a '#'.
TEST(CellSymbols, WithoutColourOrBlocksTheChartIsDrawnInHashes) {
  const Surface surface = Chart("");
  const std::string ascii_shown =
      ShownBytes(Sent(surface, Locale{"C", false, {}, {}}, "xterm", false));
  EXPECT_NE(ascii_shown.find('#'), std::string::npos);
  const std::string utf8_shown =
      ShownBytes(Sent(surface, Locale{"UTF-8", true, {}, {}}, "xterm", false));
  EXPECT_EQ(utf8_shown.find('#'), std::string::npos);
  EXPECT_NE(utf8_shown.find(Utf8(U'█')), std::string::npos);
}

}  // namespace
}  // namespace murvex::testing
