// How the 640 x 350 screen is laid on the terminal's character cells: how many columns and rows the
// chart takes, and which screen pixels each cell covers.
#pragma once

#include "platform/screen/surface.h"

namespace murvex {

// The grid of the 80 x 25 text mode of the same EGA screen, each cell 8 x 14 pixels: what a
// terminal too small for anything larger shows.
inline constexpr int kTextModeColumns = 80;
inline constexpr int kTextModeRows = 25;
// The chart's texts are 80 characters wide at most: no grid is narrower.
inline constexpr int kLeastChartColumns = kTextModeColumns;
// A cell's four quadrants are the finest detail the grid shows, so more cells than half the
// screen's pixels bring nothing.
inline constexpr int kMostChartColumns = kScreenWidth / 2;
inline constexpr int kMostChartRows = kScreenHeight / 2;

struct GridGeometry {
  int columns = kTextModeColumns;
  int rows = kTextModeRows;
  bool operator==(const GridGeometry&) const = default;

  int Cells() const { return columns * rows; }
  // The screen pixels of a column or row: from Left/Top of it to that of the next, excluded.
  int Left(int column) const { return column * kScreenWidth / columns; }
  int Top(int row) const { return row * kScreenHeight / rows; }
  // The column and row that hold a screen pixel: the last whose Left or Top is not past it.
  int ColumnOf(int x) const { return ((x + 1) * columns - 1) / kScreenWidth; }
  int RowOf(int y) const { return ((y + 1) * rows - 1) / kScreenHeight; }
};

// The grid for a terminal of `columns` x `rows` cells, each `cell_width` x `cell_height` pixels
// (0 or less: unknown, taken for a cell twice as tall as wide): the largest chart of the screen's
// 4:3 shape that fits, one row left for the cursor. Where that would be narrower than 80 columns,
// or the size is unknown, the text-mode grid, which the terminal shows as much of as fits.
GridGeometry ChartGeometry(int columns, int rows, int cell_width = 0, int cell_height = 0);

}  // namespace murvex
