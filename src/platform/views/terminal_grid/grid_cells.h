// The graphics screen laid on the terminal's character cells (GridGeometry): a cell where the chart
// wrote a character shows that character, a cell inside an area filled with a pattern that
// pattern's drawing, any other cell a block symbol whose quadrants take the two colours that best
// stand for its pixels.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/screen/screen_changes.h"
#include "platform/screen/surface.h"
#include "platform/views/terminal_grid/cell_symbols.h"
#include "platform/views/terminal_grid/grid_geometry.h"

namespace murvex {

// How many pixels of a line colour make a part of a cell of the text-mode grid (8 x 7 pixels)
// show it: a one-pixel line through the half leaves 7 or 8, the end of one that stops inside it a
// few. Smaller parts of finer grids take fewer (LinePixelsFor).
inline constexpr int kLinePixels = 3;

struct GridCell {
  enum class Kind : uint8_t { Block, Text, Pattern };
  Kind kind = Kind::Block;
  // Block: the parts in `ink` (a mask of a Mosaic of `rows` rows, cell_symbols.h); the others
  // are in `paper`. `character` is its symbol.
  uint8_t mask = 0;
  uint8_t rows = 2;
  // Text: the character, in `ink` on `paper`. Pattern: its drawing, in the pattern's colour on
  // the background.
  char32_t character = U' ';
  Rgb ink;
  Rgb paper;
  bool operator==(const GridCell&) const = default;
};

struct Grid {
  GridGeometry geometry;
  std::vector<GridCell> cells = std::vector<GridCell>(geometry.Cells());  // row by row
  Rgb background;  // what colour 0 shows: the screen's own background
  bool operator==(const Grid&) const = default;

  Grid() = default;
  explicit Grid(GridGeometry shape) : geometry(shape), cells(shape.Cells()) {}
  const GridCell& At(int column, int row) const {
    return cells[static_cast<size_t>(row * geometry.columns + column)];
  }
};

// The grid for the surface as it stands, with the block symbols of `symbols`: in each cell the
// split of those it has (Mosaic) that keeps most of its pixels, the coarsest where two keep as
// many, and a finer one only where it shows every outline the quadrants show. Positions are 0-based
// here. A run of characters drawn side by side (8 pixels apart on one line) keeps its characters
// side by side: its first stands in the cell that holds that character's centre on the screen. When
// two fall into one cell the later one shows. The pixels of drawn characters take no part in
// choosing the colours of block cells, so a line of text shows no stray blocks beside it.
Grid BuildGrid(const Surface& surface, GridGeometry geometry = {},
               const CellSymbols& symbols = CellSymbols());
// Builds rows `first_row` to `last_row` (0-based, both included) of `grid` anew from the surface,
// with `line_colors` from LineColors; the other rows stay as they are.
// With `changes`, only the cells of those rows whose pixels (or pattern window) `changes` touches,
// or that show or showed a character, are built again: the others would come out as they are,
// and a clock tick then costs a few cells rather than whole rows.
void RebuildGridRows(Grid& grid, const Surface& surface, const std::array<bool, 16>& line_colors,
                     int first_row, int last_row, const CellSymbols& symbols = CellSymbols(),
                     const ScreenDelta* changes = nullptr);

// How many grid rows, from the top, hold everything drawn: the cell row of the lowest pixel that
// shows anything but the background (colour 0's palette value), plus one; 0 for a blank screen.
// The rows below may be cut by a terminal without losing anything.
int DrawnGridRows(const Surface& surface, GridGeometry geometry = {});

// Which colours draw lines rather than areas: those most of whose pixels touch another colour on
// a side, as one-pixel outlines and text do, while fills and the background lie mostly inside
// their areas.
std::array<bool, 16> LineColors(const Surface& surface);

// How many pixels of a line colour a part of a cell `width` x `height` pixels needs to show it.
int LinePixelsFor(int width, int height);

// The colour number that stands for a part of a cell, from how many of its pixels have each
// colour: the line colour with the most pixels there, when it has `line_pixels` or more, so that
// a thin outline stays visible over any fill; else the most common colour. -1 when the part has
// no pixels to go by.
int HalfColor(const std::array<int, 16>& counts, const std::array<bool, 16>& line_colors,
              int line_pixels = kLinePixels);

// The fill pattern (fill_pattern_rows.h) whose drawing the pixels around a cell show, in colour
// `*color`, or kSolidPattern when they show none: the pattern must explain every pixel of its
// colour in the window, but for a few of an outline through it, and most of its set bits there.
uint8_t PatternAround(const Surface& surface, int left, int top, int right, int bottom,
                      uint8_t* color);

}  // namespace murvex
