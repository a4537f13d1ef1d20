#include "platform/views/terminal_grid/grid_writer.h"

#include <algorithm>

#include "platform/characters/utf8.h"
#include "platform/terminal_codes/terminal_sequences.h"

namespace murvex {

namespace {

constexpr char32_t kUpperHalfBlock = U'\u2580';
constexpr char32_t kLowerHalfBlock = U'\u2584';
constexpr char32_t kFullBlock = U'\u2588';

}  // namespace

GridPlacement PlaceGrid(int terminal_columns, int terminal_rows, int drawn_rows) {
  if (terminal_columns <= 0 || terminal_rows <= 0) {
    terminal_columns = kGridColumns;
    terminal_rows = kGridRows;
  }
  GridPlacement placement{.terminal_columns = terminal_columns,
                          .terminal_rows = terminal_rows,
                          .needed_rows = std::clamp(drawn_rows, 1, kGridRows)};
  placement.hint = terminal_columns < kGridColumns || terminal_rows < placement.needed_rows;
  placement.shown_columns = std::min(kGridColumns, terminal_columns);
  // The hint takes the bottom row.
  placement.shown_rows = std::min(kGridRows, placement.hint ? terminal_rows - 1 : terminal_rows);
  placement.first_column = 1 + (terminal_columns - placement.shown_columns) / 2;
  placement.first_row = placement.hint ? 1 : 1 + (terminal_rows - placement.shown_rows) / 2;
  return placement;
}

std::string SmallTerminalHint(int terminal_columns, int terminal_rows, int needed_rows) {
  std::string hint = "The chart needs " + std::to_string(kGridColumns) + " x " +
                     std::to_string(needed_rows) + " cells; this terminal has " +
                     std::to_string(terminal_columns) + " x " + std::to_string(terminal_rows) + ".";
  if (static_cast<int>(hint.size()) > terminal_columns) {
    hint.resize(static_cast<size_t>(std::max(terminal_columns, 0)));
  }
  return hint;
}

void GridWriter::Restart(int terminal_columns, int terminal_rows) {
  terminal_columns_ = terminal_columns;
  terminal_rows_ = terminal_rows;
  placement_ = PlaceGrid(terminal_columns, terminal_rows);
  clear_first_ = true;
}

GridWriter::Look GridWriter::LookOf(const GridCell& cell, const Grid& grid,
                                    const Surface& surface) const {
  Look look;
  if (colors_ == TerminalColors::None) {
    // Without colour, what differs from the screen's background shows as a block.
    if (cell.text) {
      look.character = cell.character;
    } else {
      const bool upper = cell.ink != grid.background;
      const bool lower = cell.paper != grid.background;
      look.character = upper && lower ? kFullBlock
                       : upper        ? kUpperHalfBlock
                       : lower        ? kLowerHalfBlock
                                      : U' ';
    }
    return look;
  }
  if (!cell.text && cell.ink == cell.paper) {
    look.background = ColorParameter(colors_, cell.paper, false, surface);
    return look;
  }
  look.character = cell.text ? cell.character : kUpperHalfBlock;
  look.foreground = ColorParameter(colors_, cell.ink, true, surface);
  look.background = ColorParameter(colors_, cell.paper, false, surface);
  return look;
}

void GridWriter::SendCell(std::string& out, int column, int row, const Look& look) {
  if (column != cursor_column_ || row != cursor_row_) out += seq::MoveCursor(column, row);
  std::string parameters;
  auto change = [&](const std::string& wanted, std::string& current) {
    if (wanted.empty() || wanted == current) return;
    if (!parameters.empty()) parameters += ';';
    parameters += wanted;
    current = wanted;
  };
  change(look.foreground, foreground_);
  change(look.background, background_);
  if (!parameters.empty()) out += seq::Sgr(parameters);
  AppendUtf8(out, look.character);
  // Past the last column the terminal's cursor waits to wrap; its place is then not known.
  cursor_column_ = column < placement_.terminal_columns ? column + 1 : 0;
  cursor_row_ = row;
}

std::string GridWriter::Update(const Grid& grid, const Surface& surface) {
  const GridPlacement placement =
      PlaceGrid(terminal_columns_, terminal_rows_, DrawnGridRows(surface));
  if (placement != placement_) {
    placement_ = placement;
    clear_first_ = true;
  }
  std::string out;
  if (clear_first_) {
    clear_first_ = false;
    out += seq::kResetAttributes;
    out += seq::kClearScreen;
    foreground_.clear();
    background_.clear();
    shown_known_.fill(false);
    if (placement_.hint) {
      out += seq::MoveCursor(1, placement_.terminal_rows);
      out += SmallTerminalHint(placement_.terminal_columns, placement_.terminal_rows,
                               placement_.needed_rows);
    }
    cursor_column_ = 0;
  }
  for (int row = 0; row < placement_.shown_rows; ++row) {
    for (int column = 0; column < placement_.shown_columns; ++column) {
      const size_t index = static_cast<size_t>(row * kGridColumns + column);
      const GridCell& cell = grid.cells[index];
      if (shown_known_[index] && shown_[index] == cell) continue;
      SendCell(out, placement_.first_column + column, placement_.first_row + row,
               LookOf(cell, grid, surface));
      shown_[index] = cell;
      shown_known_[index] = true;
    }
  }
  return out;
}

}  // namespace murvex
