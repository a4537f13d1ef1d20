// The whole chart as a terminal shows it in character cells, read back through a real terminal
// emulator, for terminals of many sizes and cell shapes: how close the cells come to the screen,
// where the texts stand, and how the monochrome scheme's areas are told apart.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "flow/color_scheme.h"
#include "platform/characters/utf8.h"
#include "platform/screen/screen_changes.h"
#include "platform/screen/shown_colors.h"
#include "platform/views/terminal_grid/grid_cells.h"
#include "platform/views/terminal_grid/grid_geometry.h"
#include "platform/views/terminal_grid/terminal_colors.h"
#include "platform/views/terminal_grid/terminal_grid_view.h"
#include "support/program_run.h"
#include "support/surface_picture.h"
#include "support/vterm_screen.h"

namespace murvex::testing {
namespace {

// The parts each block element shows in its foreground, by Unicode's definitions: 2 across and
// `rows` down, bit 0 the top left part, 1 the top right, 2 the left of the second row, ...
struct Block {
  int rows;
  int mask;
};

const std::map<std::string, Block>& BlocksByCharacter() {
  static const std::map<std::string, Block> blocks = [] {
    std::map<std::string, Block> by_character = {
        {" ", {2, 0}},  {"▘", {2, 1}},  {"▝", {2, 2}},  {"▀", {2, 3}},
        {"▖", {2, 4}},  {"▌", {2, 5}},  {"▞", {2, 6}},  {"▛", {2, 7}},
        {"▗", {2, 8}},  {"▚", {2, 9}},  {"▐", {2, 10}}, {"▜", {2, 11}},
        {"▄", {2, 12}}, {"▙", {2, 13}}, {"▟", {2, 14}}, {"█", {2, 15}},
    };
    // BLOCK SEXTANT-1 to -23456: every 2 x 3 mask in order but the blank, the two columns (the
    // half blocks) and the whole cell.
    char32_t code = 0x1FB00;
    for (int mask = 1; mask < 63; ++mask) {
      if (mask == 0b010101 || mask == 0b101010) continue;
      std::string character;
      AppendUtf8(character, code++);
      by_character[character] = {3, mask};
    }
    return by_character;
  }();
  return blocks;
}

struct Size {
  int columns;
  int rows;
  int cell_width_px;  // 0: the terminal does not say
  int cell_height_px;
  double most_off;  // the fraction of the screen's pixels the cells may show in another colour
};

std::string Name(const Size& size) {
  return std::to_string(size.columns) + " x " + std::to_string(size.rows) +
         (size.cell_width_px > 0 ? ", cells " + std::to_string(size.cell_width_px) + " x " +
                                       std::to_string(size.cell_height_px) + " px"
                                 : "");
}

// The terminals of the table: the common sizes, and cells that are square or very tall.
const Size kSizes[] = {
    {80, 24, 0, 0, 0.10},
    {120, 40, 0, 0, 0.05},
    {160, 50, 0, 0, 0.03},
    {240, 70, 0, 0, 0.02},
    // Square cells: 80 columns at 4:3 need 60 rows, so 50 get the text-mode grid.
    {160, 50, 12, 12, 0.10},
    {160, 70, 12, 12, 0.04},
    {200, 60, 7, 21, 0.03},
    {100, 60, 9, 18, 0.05},
};

// What the terminal gives as its name (XTVERSION): none, or one known to draw sextants; and the
// locale, UTF-8 or ASCII.
struct Font {
  const char* name;
  const char* version;  // empty: the terminal gives none
  bool ascii = false;
};
const Font kFonts[] = {{"quadrants", "", false}, {"sextants", "kitty(0.26.5)", false}};
const Font kAsciiLocale = {"the C locale", "kitty(0.26.5)", true};

struct Shown {
  VtermScreen screen;
  GridGeometry geometry;
  int first_column = 1;  // where the grid's column 0 and row 0 stand in the terminal
  int first_row = 1;
};

Shown ShowOnTerminal(const Surface& surface, const Size& size, const Font& font = kFonts[0]) {
  ScriptedHost host;
  host.environment = {{"TERM", "xterm"}};  // the 16 colours, which the emulator names
  host.terminal_columns = size.columns;
  host.terminal_rows = size.rows;
  host.terminal_width_px = size.cell_width_px * size.columns;
  host.terminal_height_px = size.cell_height_px * size.rows;
  host.locale_utf8 = !font.ascii;
  TerminalGridView view(host, *font.version != '\0'
                                  ? NamedProfile(host.Profile(), std::string(font.version))
                                  : host.Profile());
  std::string why;
  EXPECT_TRUE(view.Open(why)) << why;
  ScreenChanges changes;
  std::string keys;
  view.Refresh(surface, changes.Take(surface), keys);
  Shown shown{VtermScreen(size.columns, size.rows),
              ChartGeometry(size.columns, size.rows, size.cell_width_px, size.cell_height_px)};
  shown.screen.Feed(host.output);
  const int shown_rows = std::min(shown.geometry.rows, size.rows);
  shown.first_column = 1 + (size.columns - shown.geometry.columns) / 2;
  shown.first_row = 1 + (size.rows - shown_rows) / 2;
  if (shown.geometry.rows > size.rows) shown.first_row = 1;
  return shown;
}

// The pixels of the chart's characters' 8 x 8 boxes, by y * 640 + x.
std::vector<bool> TextPixels(const Surface& surface) {
  std::vector<bool> text(static_cast<size_t>(kScreenWidth) * kScreenHeight, false);
  for (const GlyphMark& mark : surface.glyphs) {
    for (int y = std::max(mark.y, 0); y < std::min(mark.y + 8, kScreenHeight); ++y) {
      for (int x = std::max(mark.x, 0); x < std::min(mark.x + 8, kScreenWidth); ++x) {
        text[static_cast<size_t>(y) * kScreenWidth + x] = true;
      }
    }
  }
  return text;
}

// The share of the screen's pixels, outside the texts, whose place on the terminal shows another
// of the 16 colours: each pixel falls in one part of one cell, which shows the cell's foreground
// or background. Cells of text are left out, as are the glyphs' pixels.
double OffFraction(const Surface& surface, const Shown& shown, int& block_cells,
                   int* finer_cells = nullptr) {
  const std::vector<bool> text = TextPixels(surface);
  const GridGeometry& geometry = shown.geometry;
  long counted = 0;
  long off = 0;
  block_cells = 0;
  if (finer_cells != nullptr) *finer_cells = 0;
  for (int row = 0; row < std::min(geometry.rows, shown.screen.Rows()); ++row) {
    for (int column = 0; column < geometry.columns; ++column) {
      const int terminal_column = shown.first_column + column;
      const int terminal_row = shown.first_row + row;
      const auto block =
          BlocksByCharacter().find(shown.screen.CellText(terminal_column, terminal_row));
      if (block == BlocksByCharacter().end()) continue;  // a character of the chart's texts
      ++block_cells;
      const int rows = block->second.rows;
      if (rows > 2 && finer_cells != nullptr) ++*finer_cells;
      const int left = geometry.Left(column);
      const int right = geometry.Left(column + 1);
      const int top = geometry.Top(row);
      const int bottom = geometry.Top(row + 1);
      const int middle_x = left + (right - left + 1) / 2;
      const int middle_y = top + (bottom - top + 1) / 2;
      const int ink = shown.screen.Foreground(terminal_column, terminal_row);
      const int paper = shown.screen.Background(terminal_column, terminal_row);
      for (int y = top; y < bottom; ++y) {
        // The part row the pixel's top edge lies in; the halves split at the middle.
        const int part_row =
            rows == 2 ? (y >= middle_y ? 1 : 0) : rows * (y - top) / (bottom - top);
        for (int x = left; x < right; ++x) {
          if (text[static_cast<size_t>(y) * kScreenWidth + x]) continue;
          const int part = part_row * 2 + (x >= middle_x ? 1 : 0);
          const int color = (block->second.mask >> part) & 1 ? ink : paper;
          ++counted;
          if (color != PcColorShowing(ShownRgb(surface, surface.At(x, y)), surface)) ++off;
        }
      }
    }
  }
  return counted == 0 ? 1.0 : static_cast<double>(off) / static_cast<double>(counted);
}

Surface Chart(const char* tail) {
  ScriptedHost host = ExampleHost();
  host.clock_readings = {At(10, 15, 40), At(10, 15, 40), At(10, 15, 41), At(10, 15, 42)};
  host.keys = {{.after_reads = 2, .bytes = "x"}};
  return ChartScreen(host, tail);
}

// Both with the quadrants and with the sextants of a terminal that draws them itself, which take
// a cell where they keep more of it.
TEST(ChartCells, StayCloseToTheScreenAtEverySize) {
  const Surface surface = Chart("");
  for (const Size& size : kSizes) {
    for (const Font& font : kFonts) {
      const Shown shown = ShowOnTerminal(surface, size, font);
      int block_cells = 0;
      int finer_cells = 0;
      const double off = OffFraction(surface, shown, block_cells, &finer_cells);
      EXPECT_GT(block_cells, shown.geometry.Cells() / 2) << Name(size);
      EXPECT_LE(off, size.most_off)
          << Name(size) << ", " << font.name << ": " << off * 100 << " % of the pixels off, grid "
          << shown.geometry.columns << " x " << shown.geometry.rows;
      if (*font.version != '\0') {
        EXPECT_GT(finer_cells, 0) << Name(size) << ": no sextant";
      }
      std::cout << Name(size) << ", " << font.name << ": grid " << shown.geometry.columns << " x "
                << shown.geometry.rows << ", " << off * 100 << " % off, " << finer_cells
                << " sextant cells\n";
    }
  }
}

// Every cell that a one-pixel outline crosses shows the outline's colour, with either set of
// blocks and in both schemes: an outline never vanishes into the fill around it.
TEST(ChartCells, ShowEveryOutlineInItsColourWhereverItCrossesACell) {
  for (const char* tail : {"", "/m"}) {
    const Surface surface = Chart(tail);
    const std::array<bool, 16> lines = LineColors(surface);
    const std::vector<bool> text = TextPixels(surface);
    for (const Size& size : kSizes) {
      for (const Font& font : kFonts) {
        const Shown shown = ShowOnTerminal(surface, size, font);
        const GridGeometry& geometry = shown.geometry;
        int crossed = 0;
        for (int row = 0; row < std::min(geometry.rows, shown.screen.Rows()); ++row) {
          for (int column = 0; column < geometry.columns; ++column) {
            const int terminal_column = shown.first_column + column;
            const int terminal_row = shown.first_row + row;
            const auto block =
                BlocksByCharacter().find(shown.screen.CellText(terminal_column, terminal_row));
            if (block == BlocksByCharacter().end()) continue;  // text
            const int left = geometry.Left(column);
            const int right = geometry.Left(column + 1);
            const int top = geometry.Top(row);
            const int bottom = geometry.Top(row + 1);
            std::array<int, 16> counts{};
            for (int y = top; y < bottom; ++y) {
              for (int x = left; x < right; ++x) {
                if (!text[static_cast<size_t>(y) * kScreenWidth + x])
                  ++counts[surface.At(x, y) & 15U];
              }
            }
            std::set<int> colors;  // what the cell shows
            const int whole = (1 << (2 * block->second.rows)) - 1;
            if (block->second.mask != whole) {
              colors.insert(shown.screen.Background(terminal_column, terminal_row));
            }
            if (block->second.mask != 0) {
              colors.insert(shown.screen.Foreground(terminal_column, terminal_row));
            }
            for (uint8_t color = 1; color < 16; ++color) {
              // A line right across the cell: as many pixels as its shorter side.
              if (!lines[color] || counts[color] < std::min(right - left, bottom - top)) continue;
              ++crossed;
              EXPECT_TRUE(colors.contains(PcColorShowing(ShownRgb(surface, color), surface)))
                  << Name(size) << ", " << font.name << " " << tail << ": the outline of colour "
                  << int{color} << " is lost in cell " << column << ", " << row;
            }
          }
        }
        EXPECT_GT(crossed, geometry.columns) << Name(size) << ": the chart's outlines";
      }
    }
  }
}

// The terminal cell that shows screen pixel (x, y).
std::string CellAt(const Shown& shown, int x, int y) {
  return shown.screen.CellText(shown.first_column + shown.geometry.ColumnOf(x),
                               shown.first_row + shown.geometry.RowOf(y));
}

// How many times `text` stands on the terminal.
int TimesShown(const Shown& shown, const std::string& text) {
  int seen = 0;
  for (int line = 1; line <= shown.screen.Rows(); ++line) {
    const std::string row_text = shown.screen.RowText(line);
    for (size_t at = row_text.find(text); at != std::string::npos;
         at = row_text.find(text, at + 1)) {
      ++seen;
    }
  }
  return seen;
}

// Every text of the chart once, its first character in the cell of the first glyph's centre
// (the total's figure follows its label instead: below).
TEST(ChartCells, ShowEachTextOnceAtItsPlaceScaled) {
  struct Place {
    int x, y;
  };
  const Place places[] = {{30, 245},  {20, 260},  {20, 275}, {175, 30},
                          {175, 180}, {415, 300}, {415, 285}};
  for (const char* tail : {"", "/m"}) {
    const Surface surface = Chart(tail);
    const uint8_t ink = tail[0] == '\0' ? StandardScheme.DrawColor : MonoScheme.DrawColor;
    for (const Size& size : kSizes) {
      const Shown shown = ShowOnTerminal(surface, size);
      for (const Place& place : places) {
        const std::string text = TextAt(surface, place.x, place.y, ink);
        ASSERT_FALSE(text.empty()) << place.x << ", " << place.y;
        const int column = shown.first_column + shown.geometry.ColumnOf(place.x + 4);
        const int row = shown.first_row + shown.geometry.RowOf(place.y + 4);
        EXPECT_EQ(shown.screen.Text(column, row, static_cast<int>(text.size())), text)
            << Name(size) << " " << tail << "\n"
            << shown.screen.Dump();
        EXPECT_EQ(TimesShown(shown, text), 1)
            << '"' << text << "\" at " << Name(size) << " " << tail;
      }
    }
  }
}

// The total's figure is drawn 10 pixels after its label ends: a blank, as the text mode shows it,
// at every size, where the places scaled would leave a gap of a dozen cells and more.
TEST(ChartCells, KeepTheTotalNextToItsLabel) {
  for (const char* tail : {"", "/m"}) {
    const Surface surface = Chart(tail);
    const uint8_t ink = tail[0] == '\0' ? StandardScheme.DrawColor : MonoScheme.DrawColor;
    const std::string label = TextAt(surface, 30, 245, ink);
    const std::string total = TextAt(surface, 200, 245, ink);
    ASSERT_EQ(label, "Total Disk Space is:");
    ASSERT_EQ(total, "1457664 bytes");
    for (const Size& size : kSizes) {
      const Shown shown = ShowOnTerminal(surface, size);
      const int column = shown.first_column + shown.geometry.ColumnOf(30 + 4);
      const int row = shown.first_row + shown.geometry.RowOf(245 + 4);
      const std::string expected = label + " " + total + " ";
      EXPECT_EQ(shown.screen.Text(column, row, static_cast<int>(expected.size())), expected)
          << Name(size) << " " << tail << "\n"
          << shown.screen.Dump();
      EXPECT_EQ(TimesShown(shown, total), 1) << Name(size) << " " << tail;
    }
  }
}

// The standard scheme fills every area solid: no cell shows a pattern's drawing, with either set
// of blocks, while the monochrome chart shows them at every size.
TEST(ChartCells, ShowNoPatternDrawingInTheStandardScheme) {
  const std::set<std::string> drawings = {"≡", "═", "╱", "╲", "╳", "░"};
  for (const char* tail : {"", "/m"}) {
    const Surface surface = Chart(tail);
    for (const Size& size : kSizes) {
      for (const Font& font : kFonts) {
        const Shown shown = ShowOnTerminal(surface, size, font);
        int drawn = 0;
        for (int row = 1; row <= shown.screen.Rows(); ++row) {
          for (int column = 1; column <= shown.screen.Columns(); ++column) {
            if (drawings.contains(shown.screen.CellText(column, row))) ++drawn;
          }
        }
        if (tail[0] == '\0') {
          EXPECT_EQ(drawn, 0) << Name(size) << ", " << font.name << "\n" << shown.screen.Dump();
        } else {
          EXPECT_GT(drawn, 0) << Name(size) << ", " << font.name << ", monochrome";
        }
      }
    }
  }
}

// In the monochrome scheme every area is light grey on black: each pattern has its own
// character, the legend's swatches show their areas' characters, and no area is a grey blob.
TEST(ChartCells, TellTheMonochromeAreasApartByTheirCharacters) {
  const Surface surface = Chart("/m");
  struct Area {
    const char* name;
    int x, y;
    uint8_t pattern;
  };
  const Area areas[] = {
      {"capacity bar", 45, 120, MonoScheme.CapacityPattern},
      {"free block", 125, 60, MonoScheme.FreeBarPattern},
      {"used block", 125, 202, MonoScheme.UsedBarPattern},
      {"used swatch", 397, 289, MonoScheme.UsedPiePattern},
      {"free swatch", 397, 304, MonoScheme.FreePiePattern},
      {"free slice of the cylinder's top", 380, 92, MonoScheme.FreePiePattern},
  };
  for (const Area& area : areas) {
    uint8_t color = 0;
    ASSERT_EQ(PatternAround(surface, area.x - 4, area.y - 4, area.x + 4, area.y + 4, &color),
              area.pattern)
        << "the screen's " << area.name;
  }
  for (const Font& font : {kFonts[0], kFonts[1], kAsciiLocale}) {
    for (const Size& size : kSizes) {
      SCOPED_TRACE(font.name);
      const Shown shown = ShowOnTerminal(surface, size, font);
      std::map<uint8_t, std::string> by_pattern;
      for (const Area& area : areas) {
        const std::string there = CellAt(shown, area.x, area.y);
        EXPECT_EQ(BlocksByCharacter().count(there), 0U)
            << area.name << " at " << Name(size) << ": a block, not a pattern";
        EXPECT_EQ(shown.screen.Foreground(shown.first_column + shown.geometry.ColumnOf(area.x),
                                          shown.first_row + shown.geometry.RowOf(area.y)),
                  MonoScheme.CapacityColor)
            << area.name;
        auto [known, added] = by_pattern.emplace(area.pattern, there);
        EXPECT_EQ(known->second, there)
            << area.name << " at " << Name(size) << ": one pattern, one character";
      }
      std::set<std::string> characters;
      for (const auto& [pattern, character] : by_pattern) characters.insert(character);
      EXPECT_EQ(characters.size(), by_pattern.size())
          << Name(size) << ": two patterns share a character\n"
          << shown.screen.Dump();
    }
  }
}
}  // namespace
}  // namespace murvex::testing
