// Brings a terminal from the grid it shows to the next one: places the 80 x 25 grid in the
// terminal (centred in a larger one; in a smaller one the part that fits, with a one-line hint
// when that part would leave out something drawn) and sends only the cells that changed since the
// last update.
#pragma once

#include <array>
#include <string>

#include "platform/views/terminal_grid/grid_cells.h"
#include "platform/views/terminal_grid/terminal_colors.h"

namespace murvex {

// Where the grid stands in a terminal of a given size. Columns and rows are 1-based.
struct GridPlacement {
  int terminal_columns = kGridColumns;
  int terminal_rows = kGridRows;
  int first_column = 1;  // the terminal column of the grid's column 0
  int first_row = 1;
  int shown_columns = kGridColumns;  // how much of the grid fits
  int shown_rows = kGridRows;
  bool hint = false;            // the terminal is too small: a line at its bottom says so
  int needed_rows = kGridRows;  // the rows that hold everything drawn, at least 1

  bool operator==(const GridPlacement&) const = default;
};

// A size of 0 or less counts as unknown and is taken for 80 x 25. `drawn_rows` (DrawnGridRows) is
// how many rows from the top hold something drawn: a terminal with fewer rows than the grid but at
// least that many shows them all from its top line, without the hint; the common 80 x 24 does so
// for the chart, whose last two rows hold only its background.
GridPlacement PlaceGrid(int terminal_columns, int terminal_rows, int drawn_rows = kGridRows);

// The hint's text for a terminal of this size, cut to its width.
std::string SmallTerminalHint(int terminal_columns, int terminal_rows, int needed_rows = kGridRows);

class GridWriter {
 public:
  explicit GridWriter(TerminalColors colors) : colors_(colors) {}

  // A terminal of this size whose screen is in an unknown state: the next update clears it and
  // sends every cell.
  void Restart(int terminal_columns, int terminal_rows);
  // The bytes that make the terminal show `grid`. `surface` names the colours for the 16-colour
  // palette and tells how many rows hold something drawn; when that moves the grid or changes the
  // hint, the terminal is cleared and every cell sent again.
  std::string Update(const Grid& grid, const Surface& surface);

  const GridPlacement& Placement() const { return placement_; }

 private:
  struct Look {
    char32_t character = U' ';
    std::string foreground;  // Sgr parameters; empty: whatever is set
    std::string background;
  };
  Look LookOf(const GridCell& cell, const Grid& grid, const Surface& surface) const;
  void SendCell(std::string& out, int column, int row, const Look& look);

  TerminalColors colors_;
  int terminal_columns_ = 0;
  int terminal_rows_ = 0;
  GridPlacement placement_;
  bool clear_first_ = true;
  std::array<GridCell, kGridColumns * kGridRows> shown_{};
  std::array<bool, kGridColumns * kGridRows> shown_known_{};
  // What the terminal has set now; empty when unknown.
  std::string foreground_;
  std::string background_;
  int cursor_column_ = 0;  // 0: unknown
  int cursor_row_ = 0;
};

}  // namespace murvex
