// Brings a terminal from the grid it shows to the next one: places the grid in the terminal
// (centred; in a terminal too small for the text-mode grid the part that fits, with a hint at the
// bottom when that part would leave out something drawn) and sends only the cells that changed
// since the last update.
#pragma once

#include <string>
#include <vector>

#include "platform/views/terminal_grid/cell_alphabet.h"
#include "platform/views/terminal_grid/cell_symbols.h"
#include "platform/views/terminal_grid/changed_rows.h"
#include "platform/views/terminal_grid/grid_cells.h"
#include "platform/views/terminal_grid/terminal_traits.h"

namespace murvex {

// Where the grid stands in a terminal of a given size. Columns and rows are 1-based.
struct GridPlacement {
  int terminal_columns = kTextModeColumns;
  int terminal_rows = kTextModeRows;
  int first_column = 1;  // the terminal column of the grid's column 0
  int first_row = 1;
  int shown_columns = kTextModeColumns;  // how much of the grid fits
  int shown_rows = kTextModeRows;
  int hint_lines = 0;               // the terminal is too small: the lines at its bottom say so
  int needed_rows = kTextModeRows;  // the rows that hold everything drawn, at least 1

  bool operator==(const GridPlacement&) const = default;
};

// A size of 0 or less counts as unknown and is taken for the grid's own. `drawn_rows`
// (DrawnGridRows) is how many rows from the top hold something drawn: a terminal with fewer rows
// than the grid but at least that many shows them all from its top line, without the hint; the
// common 80 x 24 does so for the chart, whose last two rows hold only its background.
GridPlacement PlaceGrid(int terminal_columns, int terminal_rows, GridGeometry geometry = {},
                        int drawn_rows = kTextModeRows);

// The hint's lines for a terminal of this size, each within its width and never more than its
// rows: wrapped at blanks, shortened when it does not fit so, and the terminal's size kept in it.
std::vector<std::string> SmallTerminalHint(int terminal_columns, int terminal_rows,
                                           int needed_columns = kTextModeColumns,
                                           int needed_rows = kTextModeRows);

class GridWriter {
 public:
  // Writes the characters of `alphabet` only, with the symbols the terminal's font and the
  // alphabet both hold.
  explicit GridWriter(TerminalTraits traits = {}, CellAlphabet alphabet = {});

  // A terminal of this size whose screen is in an unknown state: the next update clears it and
  // sends every cell.
  void Restart(int terminal_columns, int terminal_rows);
  // The bytes that make the terminal show `grid`. `surface` names the colours for the 16-colour
  // palette and tells how many rows hold something drawn; when that moves the grid or changes the
  // hint, the terminal is cleared and every cell sent again. Only the cells of `rows` are
  // compared with what the terminal shows (a tick rebuilds a row or two); the others are taken to
  // be as last sent.
  std::string Update(const Grid& grid, const Surface& surface,
                     CellRows rows = CellRows{0, kMostChartRows});

  const GridPlacement& Placement() const { return placement_; }
  const TerminalTraits& Traits() const { return traits_; }
  // What the grid is to be built with (BuildGrid, RebuildGridRows).
  const CellSymbols& Symbols() const { return symbols_; }

 private:
  struct Look {
    char32_t character = U' ';
    std::string foreground;  // Sgr parameters; empty: whatever is set
    std::string background;
    std::string bytes;  // the character as the terminal's alphabet writes it
  };
  Look LookOf(const GridCell& cell, const Grid& grid, const Surface& surface) const;
  void SendCell(std::string& out, int column, int row, const Look& look);
  const Mosaic* MosaicOf(int rows) const;

  TerminalTraits traits_;
  CellAlphabet alphabet_;
  CellSymbols symbols_;
  int terminal_columns_ = 0;
  int terminal_rows_ = 0;
  GridGeometry geometry_;
  GridPlacement placement_;
  bool clear_first_ = true;
  std::vector<GridCell> shown_;  // what the terminal shows, for the cells shown since the clear
  // What the terminal has set now; empty when unknown.
  std::string foreground_;
  std::string background_;
  int cursor_column_ = 0;  // 0: unknown
  int cursor_row_ = 0;
  // The look whose colours were set last, while one update runs; null: none yet.
  const Look* colors_set_for_ = nullptr;
  std::string parameters_;  // the Sgr parameters of a cell, kept to be filled again
};

}  // namespace murvex
