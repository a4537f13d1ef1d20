// How large the chart is drawn in a terminal of a given size and cell shape.
#include "platform/views/terminal_grid/grid_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace murvex::testing {
namespace {

TEST(ChartGeometry, IsTheLargest4To3ChartThatFitsWithARowForTheCursor) {
  struct Case {
    int columns, rows, cell_width, cell_height;
    GridGeometry expected;
  };
  const Case cases[] = {
      {80, 24, 0, 0, {80, 25}},       // too few rows for 80 columns at 4:3: the text-mode grid
      {100, 30, 0, 0, {80, 25}},      // 29 rows give 77 columns
      {100, 31, 0, 0, {80, 30}},      // 30 rows give 80
      {120, 40, 0, 0, {104, 39}},     //
      {160, 50, 0, 0, {130, 49}},     //
      {240, 70, 0, 0, {184, 69}},     //
      {90, 60, 0, 0, {90, 33}},       // narrow: the columns decide
      {160, 50, 12, 12, {80, 25}},    // square cells: 49 rows give 65 columns
      {160, 70, 12, 12, {92, 69}},    //
      {200, 60, 7, 21, {200, 50}},    // tall cells
      {160, 50, 10, 20, {130, 49}},   // the shape assumed when the terminal does not say
      {1000, 400, 0, 0, {320, 120}},  // no more cells than quadrants bring detail
      {0, 0, 0, 0, {80, 25}},         // size unknown
      {-5, 40, 0, 0, {80, 25}},       //
  };
  for (const Case& c : cases) {
    const GridGeometry geometry = ChartGeometry(c.columns, c.rows, c.cell_width, c.cell_height);
    EXPECT_EQ(geometry, c.expected)
        << c.columns << " x " << c.rows << ", cells " << c.cell_width << " x " << c.cell_height
        << ": got " << geometry.columns << " x " << geometry.rows;
  }
}

// Whatever the size, a chart larger than the text-mode grid keeps the screen's shape within a
// cell and leaves the last row free.
TEST(ChartGeometry, KeepsTheShapeWithinACell) {
  for (int columns = 60; columns <= 300; columns += 7) {
    for (int rows = 10; rows <= 120; rows += 5) {
      for (auto [width, height] : {std::pair{1, 2}, std::pair{9, 20}, std::pair{8, 8}}) {
        const GridGeometry geometry = ChartGeometry(columns, rows, width, height);
        if (geometry == GridGeometry{}) continue;
        EXPECT_LE(geometry.columns, columns);
        EXPECT_LE(geometry.rows, rows - 1);
        const double shape = static_cast<double>(geometry.columns * width) /
                             static_cast<double>(geometry.rows * height);
        const double one_cell = 4.0 / 3.0 * (1.0 / geometry.columns + 1.0 / geometry.rows) + 1e-9;
        EXPECT_NEAR(shape, 4.0 / 3.0, one_cell) << columns << " x " << rows;
      }
    }
  }
}

TEST(GridGeometry, EveryPixelFallsInTheCellThatCoversIt) {
  for (const GridGeometry geometry :
       {GridGeometry{}, GridGeometry{130, 49}, GridGeometry{184, 69}, GridGeometry{320, 175}}) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const int column = geometry.ColumnOf(x);
      ASSERT_LE(geometry.Left(column), x);
      ASSERT_LT(x, geometry.Left(column + 1));
    }
    for (int y = 0; y < kScreenHeight; ++y) {
      const int row = geometry.RowOf(y);
      ASSERT_LE(geometry.Top(row), y);
      ASSERT_LT(y, geometry.Top(row + 1));
    }
    EXPECT_EQ(geometry.Left(geometry.columns), kScreenWidth);
    EXPECT_EQ(geometry.Top(geometry.rows), kScreenHeight);
  }
}

}  // namespace
}  // namespace murvex::testing
