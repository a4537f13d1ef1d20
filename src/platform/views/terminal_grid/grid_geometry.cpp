/*
 * Fits the largest grid of the screen's 4:3 shape into a terminal, first by height and then by
 * width, and falls back to the default geometry when the result is too small.
 */
#include "platform/views/terminal_grid/grid_geometry.h"

#include <algorithm>

namespace murvex {

GridGeometry ChartGeometry(int columns, int rows, int cell_width, int cell_height) {
  if (columns <= 0 || rows <= 0) return {};
  if (cell_width <= 0 || cell_height <= 0) {
    cell_width = 1;
    cell_height = 2;
  }
  // columns * cell_width : rows * cell_height = 4 : 3, in whole cells, within the terminal.
  const long width = cell_width;
  const long height = cell_height;
  // With unknown cell size, 120 x 60 gives 59 rows and 157 columns, cut to 120 columns and 45
  // rows.
  long chart_rows = std::min<long>(rows - 1, kMostChartRows);
  long chart_columns = chart_rows * height * 4 / (3 * width);
  const long widest = std::min<long>(columns, kMostChartColumns);
  if (chart_columns > widest) {
    chart_columns = widest;
    chart_rows = chart_columns * width * 3 / (4 * height);
  }
  if (chart_columns < kLeastChartColumns || chart_rows < kTextModeRows) return {};
  return GridGeometry{static_cast<int>(chart_columns), static_cast<int>(chart_rows)};
}

}  // namespace murvex
