#include "platform/views/terminal_grid/grid_writer.h"

#include <algorithm>
#include <bit>
#include <sstream>
#include <unordered_map>
#include <utility>

#include "platform/terminal_codes/terminal_sequences.h"

namespace murvex {

namespace {

// `text` in lines of at most `width` characters, broken at blanks; a word longer than a line is
// cut into pieces.
std::vector<std::string> Wrap(const std::string& text, int width) {
  // Widths are counted in bytes, which equals columns for the plain ASCII hint texts.
  std::vector<std::string> lines;
  if (width <= 0) return lines;
  std::istringstream words(text);
  std::string word;
  std::string line;
  while (words >> word) {
    // With width 5, "abcdefg hi" gives "abcde", and the rest "fg" then shares a line with "hi".
    // The pending line goes out first to keep the words in order.
    while (static_cast<int>(word.size()) > width) {
      if (!line.empty()) lines.push_back(std::exchange(line, {}));
      lines.push_back(word.substr(0, static_cast<size_t>(width)));
      word.erase(0, static_cast<size_t>(width));
    }
    if (word.empty()) continue;
    if (line.empty()) {
      line = word;
    } else if (static_cast<int>(line.size() + 1 + word.size()) <= width) {
      line += ' ' + word;
    } else {
      lines.push_back(std::exchange(line, word));
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// A cell's look follows from the cell alone while the palette stands: cells alike are looked up
// once an update, not each (a large grid's first screen holds a few hundred kinds of cell in
// thousands).
struct CellCase {
  uint64_t colors_and_kind;
  char32_t character;
  bool operator==(const CellCase&) const = default;
};

CellCase CaseOf(const GridCell& cell) {
  auto rgb = [](Rgb color) {
    return uint64_t{color.r} << 16 | uint64_t{color.g} << 8 | uint64_t{color.b};
  };
  return CellCase{.colors_and_kind = rgb(cell.ink) | rgb(cell.paper) << 24 |
                                     uint64_t{cell.mask} << 48 | uint64_t{cell.rows} << 56 |
                                     uint64_t{static_cast<uint8_t>(cell.kind)} << 62,
                  .character = cell.character};
}

struct CellCaseHash {
  size_t operator()(const CellCase& key) const {
    return std::hash<uint64_t>{}(key.colors_and_kind * 31 + key.character);
  }
};

}  // namespace

std::vector<std::string> SmallTerminalHint(int terminal_columns, int terminal_rows,
                                           int needed_columns, int needed_rows) {
  if (terminal_columns <= 0 || terminal_rows <= 0) return {};
  // A size is not broken over two lines: its blanks are kept apart until the lines are made.
  constexpr char kKeptBlank = '\x01';
  const std::string by = std::string(1, kKeptBlank) + "x" + kKeptBlank;
  const std::string needed = std::to_string(needed_columns) + by + std::to_string(needed_rows);
  const std::string has = std::to_string(terminal_columns) + by + std::to_string(terminal_rows);
  auto lines_of = [&](const std::string& text) {
    std::vector<std::string> lines = Wrap(text, terminal_columns);
    for (std::string& line : lines) std::replace(line.begin(), line.end(), kKeptBlank, ' ');
    return lines;
  };
  // A third of the rows at most, so that some of the chart still shows, but always one.
  const int most_lines = std::max(1, terminal_rows / 3);
  // The forms run from longest to shortest and the first that fits wins. For 80 x 25 on a 30 x 5
  // terminal one line is allowed: the full sentence wraps to two, so the second form is used.
  for (const std::string& text :
       {"The chart needs " + needed + " cells; this terminal has " + has + ".",
        "Needs " + needed + "; has " + has + ".", needed + " > " + has}) {
    std::vector<std::string> lines = lines_of(text);
    if (static_cast<int>(lines.size()) <= most_lines) return lines;
  }
  // Not even the shortest form fits: the terminal's size first, as much of it as fits.
  std::vector<std::string> lines = lines_of(has + " < " + needed);
  lines.resize(static_cast<size_t>(most_lines));
  return lines;
}

GridPlacement PlaceGrid(int terminal_columns, int terminal_rows, GridGeometry geometry,
                        int drawn_rows) {
  // An unknown size counts as exactly the grid's own, which gives no hint and no margins.
  if (terminal_columns <= 0 || terminal_rows <= 0) {
    terminal_columns = geometry.columns;
    terminal_rows = geometry.rows;
  }
  GridPlacement placement{.terminal_columns = terminal_columns,
                          .terminal_rows = terminal_rows,
                          .needed_rows = std::clamp(drawn_rows, 1, geometry.rows)};
  // Undrawn rows at the bottom may be cut without a hint: 20 drawn rows of 25 fit a 22-row
  // terminal.
  const bool hint = terminal_columns < geometry.columns || terminal_rows < placement.needed_rows;
  if (hint) {
    placement.hint_lines = static_cast<int>(
        SmallTerminalHint(terminal_columns, terminal_rows, geometry.columns, placement.needed_rows)
            .size());
  }
  placement.shown_columns = std::min(geometry.columns, terminal_columns);
  // A one-row terminal with a hint has no row left for the chart, hence the lower bound of 0.
  placement.shown_rows = std::clamp(terminal_rows - placement.hint_lines, 0, geometry.rows);
  placement.first_column = 1 + (terminal_columns - placement.shown_columns) / 2;
  // With a hint the chart starts at the top, so that the hint's rows stay free below it. Without
  // one, 25 rows on a 31-row terminal start at row 4.
  placement.first_row = hint ? 1 : 1 + (terminal_rows - placement.shown_rows) / 2;
  return placement;
}

void GridWriter::Restart(int terminal_columns, int terminal_rows) {
  terminal_columns_ = terminal_columns;
  terminal_rows_ = terminal_rows;
  clear_first_ = true;
}

// Members are initialised in the order the class declares them, so alphabet_ must be declared
// before symbols_ for the lambda to be usable while symbols_ is built.
GridWriter::GridWriter(TerminalTraits traits, CellAlphabet alphabet)
    : traits_(traits),
      alphabet_(std::move(alphabet)),
      symbols_(traits.characters, [this](char32_t character) { return alphabet_.Has(character); }) {
}

// Null when the symbol set has no split into that many rows; LookOf then judges the cell as a
// whole.
const Mosaic* GridWriter::MosaicOf(int rows) const {
  for (const Mosaic& mosaic : symbols_.Mosaics()) {
    if (mosaic.rows == rows) return &mosaic;
  }
  return nullptr;
}

GridWriter::Look GridWriter::LookOf(const GridCell& cell, const Grid& grid,
                                    const Surface& surface) const {
  Look look;
  if (traits_.colors == TerminalColors::None) {
    // Without colour, what differs from the screen's background shows as a block.
    if (cell.kind != GridCell::Kind::Block) {
      look.character = cell.character;
      return look;
    }
    // Two parts per row: a cell of 2 rows has 4 parts and the whole mask 0b1111.
    const int parts = 2 * cell.rows;
    const auto whole = static_cast<uint8_t>((1U << parts) - 1);
    uint8_t shown = 0;
    if (cell.ink != grid.background) shown |= cell.mask;
    if (cell.paper != grid.background) shown |= static_cast<uint8_t>(~cell.mask & whole);
    const Mosaic* mosaic = MosaicOf(cell.rows);
    const char32_t symbol = mosaic != nullptr ? mosaic->SymbolOf(shown) : 0;
    if (symbol != 0) {
      look.character = symbol;
    } else {
      // A set without that symbol (ASCII has no blocks): the cell as a whole, by most of it.
      look.character = 2 * std::popcount(shown) >= parts ? symbols_.InkSymbol() : U' ';
    }
    return look;
  }
  Rgb ink = cell.ink;
  Rgb paper = cell.paper;
  uint8_t mask = cell.mask;
  char32_t character = cell.character;
  // Equal colours leave no visible split, so the cell is treated as solid paper.
  if (cell.kind == GridCell::Kind::Block && ink == paper) mask = 0;
  if (!traits_.bright_backgrounds && cell.kind == GridCell::Kind::Block && cell.rows == 2) {
    const bool bright_paper = PcColorShowing(paper, surface) >= 8;
    const auto inverse = static_cast<uint8_t>(~mask & kWholeCell);
    const char32_t inverse_symbol = symbols_.Quadrants().SymbolOf(inverse);
    if (bright_paper && inverse_symbol != 0 && (mask == 0 || PcColorShowing(ink, surface) < 8)) {
      // The bright colour goes to the character: the block of the other quadrants.
      if (mask == 0) ink = paper;
      std::swap(ink, paper);
      mask = inverse;
      character = inverse_symbol;
      if (mask == kWholeCell) paper = ink;
    }
  }
  // Only the background matters here. The foreground stays empty, which SendCell takes as no
  // change. The kind is tested because text cells also keep a mask of 0.
  if (cell.kind == GridCell::Kind::Block && mask == 0) {
    look.background = ColorParameter(traits_.colors, paper, false, surface);
    return look;
  }
  look.character = character;
  look.foreground = ColorParameter(traits_.colors, ink, true, surface);
  if (!traits_.bright_backgrounds && traits_.colors == TerminalColors::Palette16) {
    // What is still bright behind a character shows in its dim form, not as nothing.
    look.background =
        seq::PcColorParameter(PcColorShowing(paper, surface) & 7, /*foreground=*/false);
  } else {
    look.background = ColorParameter(traits_.colors, paper, false, surface);
  }
  return look;
}

void GridWriter::SendCell(std::string& out, int column, int row, const Look& look) {
  if (column != cursor_column_ || row != cursor_row_) out += seq::MoveCursor(column, row);
  // The cell before had this very look: the colours it set are the ones wanted.
  if (&look != colors_set_for_) {
    std::string& parameters = parameters_;
    parameters.clear();
    auto change = [&](const std::string& wanted, std::string& current) {
      if (wanted.empty() || wanted == current) return;
      if (!parameters.empty()) parameters += ';';
      parameters += wanted;
      current = wanted;
    };
    change(look.foreground, foreground_);
    change(look.background, background_);
    if (!parameters.empty()) out += seq::Sgr(parameters);
    colors_set_for_ = &look;
  }
  out += look.bytes;
  // Past the last column the terminal's cursor waits to wrap; its place is then not known.
  cursor_column_ = column < placement_.terminal_columns ? column + 1 : 0;
  cursor_row_ = row;
}

std::string GridWriter::Update(const Grid& grid, const Surface& surface, CellRows rows) {
  const GridPlacement placement = PlaceGrid(terminal_columns_, terminal_rows_, grid.geometry,
                                            DrawnGridRows(surface, grid.geometry));
  if (placement != placement_ || grid.geometry != geometry_) {
    placement_ = placement;
    geometry_ = grid.geometry;
    clear_first_ = true;
  }
  std::string out;
  colors_set_for_ = nullptr;
  // After a clear every cell shown is sent, and known from then on.
  const bool cleared = clear_first_;
  if (clear_first_) {
    clear_first_ = false;
    rows = CellRows{0, placement_.shown_rows - 1};
    out += seq::kResetAttributes;
    out += seq::kClearScreen;
    foreground_.clear();
    background_.clear();
    shown_.resize(static_cast<size_t>(geometry_.Cells()));
    if (placement_.hint_lines > 0) {
      const std::vector<std::string> hint =
          SmallTerminalHint(placement_.terminal_columns, placement_.terminal_rows,
                            geometry_.columns, placement_.needed_rows);
      int row = placement_.terminal_rows - static_cast<int>(hint.size()) + 1;
      for (const std::string& line : hint) {
        out += seq::MoveCursor(1, row++);
        for (const char character : line)
          alphabet_.Append(out, static_cast<unsigned char>(character));
      }
    }
    cursor_column_ = 0;
    out.reserve(out.size() + 3 * shown_.size());  // a few bytes a cell, most of them blanks
  }
  std::unordered_map<CellCase, Look, CellCaseHash> looks;
  const GridCell* previous = nullptr;  // the last cell sent, and its look
  const Look* previous_look = nullptr;
  for (int row = std::max(rows.first, 0); row <= std::min(rows.last, placement_.shown_rows - 1);
       ++row) {
    for (int column = 0; column < placement_.shown_columns; ++column) {
      const size_t index = static_cast<size_t>(row * geometry_.columns + column);
      const GridCell& cell = grid.cells[index];
      if (!cleared && shown_[index] == cell) continue;
      if (previous == nullptr || !(*previous == cell)) {
        const CellCase key = CaseOf(cell);
        auto look = looks.find(key);
        if (look == looks.end()) {
          // The character's bytes are found once a look, not once a cell.
          Look made = LookOf(cell, grid, surface);
          alphabet_.Append(made.bytes, made.character);
          look = looks.emplace(key, std::move(made)).first;
        }
        previous = &cell;
        previous_look = &look->second;
      }
      SendCell(out, placement_.first_column + column, placement_.first_row + row, *previous_look);
      shown_[index] = cell;
    }
  }
  return out;
}

}  // namespace murvex
