// The graphics screen laid on the 80 x 25 character cells of the same EGA screen's text mode, each
// cell 8 x 14 pixels: a cell where the chart wrote a character shows that character, any other
// cell an upper and a lower half in the colours that best stand for its pixels.
#pragma once

#include <array>
#include <cstdint>

#include "platform/screen/surface.h"

namespace murvex {

inline constexpr int kGridColumns = 80;
inline constexpr int kGridRows = 25;
inline constexpr int kCellWidthPx = kScreenWidth / kGridColumns;  // 8
inline constexpr int kCellHeightPx = kScreenHeight / kGridRows;   // 14
// How many pixels of a line colour make one half of a cell show it: a one-pixel line through the
// half leaves 7 or 8, the end of one that stops inside it a few.
inline constexpr int kLinePixels = 3;

struct GridCell {
  // A character cell: `character` in `ink` on `paper`. A block cell: its upper half in `ink`, its
  // lower half in `paper`.
  bool text = false;
  char32_t character = U' ';
  Rgb ink;
  Rgb paper;
  bool operator==(const GridCell&) const = default;
};

struct Grid {
  std::array<GridCell, kGridColumns * kGridRows> cells{};  // row by row, from the top left
  Rgb background;  // what colour 0 shows: the screen's own background
  bool operator==(const Grid&) const = default;

  const GridCell& At(int column, int row) const { return cells[row * kGridColumns + column]; }
};

// The grid for the surface as it stands. Positions are 0-based here. A character drawn at (x, y)
// belongs to the cell that holds its centre: column (x + 4) / 8, row (y + 4) / 14; when two fall
// into one cell the later one shows. The pixels of drawn characters take no part in choosing the
// colours of block cells, so a line of text shows no stray blocks beside its cells.
Grid BuildGrid(const Surface& surface);
// Builds rows `first_row` to `last_row` (0-based, both included) of `grid` anew from the surface,
// with `line_colors` from LineColors; the other rows stay as they are.
void RebuildGridRows(Grid& grid, const Surface& surface, const std::array<bool, 16>& line_colors,
                     int first_row, int last_row);

// How many grid rows, from the top, hold everything drawn: the cell row of the lowest pixel that
// shows anything but the background (colour 0's palette value), plus one; 0 for a blank screen.
// The rows below may be cut by a terminal without losing anything.
int DrawnGridRows(const Surface& surface);

// Which colours draw lines rather than areas: those most of whose pixels touch another colour on
// a side, as one-pixel outlines and text do, while fills and the background lie mostly inside
// their areas.
std::array<bool, 16> LineColors(const Surface& surface);

// The colour number that stands for one half of a block cell, from how many of its pixels have
// each colour: the line colour with the most pixels there, when it has kLinePixels or more, so
// that a thin outline stays visible over any fill; else the most common colour. -1 when the half
// has no pixels to go by.
int HalfColor(const std::array<int, 16>& counts, const std::array<bool, 16>& line_colors);

}  // namespace murvex
