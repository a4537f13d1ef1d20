#include "platform/views/terminal_grid/grid_cells.h"
#include "platform/screen/shown_colors.h"

#include <algorithm>
#include <vector>

#include "platform/characters/cp437.h"
#include "platform/screen/font.h"

namespace murvex {

namespace {

constexpr int kUpperHalfRows = kCellHeightPx / 2;

using InkMask = std::vector<bool>;  // one flag per screen pixel: part of a drawn character

size_t PixelIndex(int x, int y) { return static_cast<size_t>(y) * kScreenWidth + x; }

// Marks the pixels that the recorded characters set: those of their glyphs that still show the
// character's colour.
InkMask InkOfCharacters(const Surface& surface) {
  InkMask ink(static_cast<size_t>(kScreenWidth) * kScreenHeight, false);
  for (const GlyphMark& mark : surface.glyphs) {
    const GlyphRows& rows = Glyph(mark.code);
    for (int row = 0; row < kGlyphCellPx; ++row) {
      for (int column = 0; column < kGlyphCellPx; ++column) {
        const int x = mark.x + column;
        const int y = mark.y + row;
        if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) continue;
        const bool set = GlyphPixelSet(rows, row, column);
        if (set && surface.At(x, y) == mark.color) ink[PixelIndex(x, y)] = true;
      }
    }
  }
  return ink;
}

// The character recorded for each cell, or null.
std::array<const GlyphMark*, kGridColumns * kGridRows> CharactersByCell(const Surface& surface) {
  std::array<const GlyphMark*, kGridColumns * kGridRows> cells{};
  for (const GlyphMark& mark : surface.glyphs) {
    const int column = (mark.x + kGlyphCellPx / 2) / kCellWidthPx;
    const int row = (mark.y + kGlyphCellPx / 2) / kCellHeightPx;
    if (column < 0 || row < 0 || column >= kGridColumns || row >= kGridRows) continue;
    cells[static_cast<size_t>(row * kGridColumns + column)] = &mark;
  }
  return cells;
}

std::array<int, 16> CountColors(const Surface& surface, const InkMask& ink, int left, int top,
                                int height) {
  std::array<int, 16> counts{};
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + kCellWidthPx; ++x) {
      if (!ink[PixelIndex(x, y)]) ++counts[surface.At(x, y) & 15U];
    }
  }
  return counts;
}

GridCell BlockCell(const Surface& surface, const InkMask& ink, const std::array<bool, 16>& lines,
                   int left, int top) {
  const std::array<int, 16> upper_counts = CountColors(surface, ink, left, top, kUpperHalfRows);
  const std::array<int, 16> lower_counts =
      CountColors(surface, ink, left, top + kUpperHalfRows, kCellHeightPx - kUpperHalfRows);
  int upper = HalfColor(upper_counts, lines);
  int lower = HalfColor(lower_counts, lines);
  // A half covered wholly by characters takes the other half's colour, or the background.
  if (upper < 0) upper = lower < 0 ? 0 : lower;
  if (lower < 0) lower = upper;
  return GridCell{.text = false,
                  .character = U' ',
                  .ink = ShownRgb(surface, static_cast<uint8_t>(upper)),
                  .paper = ShownRgb(surface, static_cast<uint8_t>(lower))};
}

// The paper behind a character: the most common colour of the cell's other pixels.
GridCell CharacterCell(const Surface& surface, const InkMask& ink, const GlyphMark& mark, int left,
                       int top) {
  std::array<int, 16> counts = CountColors(surface, ink, left, top, kCellHeightPx);
  counts[mark.color & 15U] = 0;  // the character must not vanish into its own paper
  int paper = 0;
  for (int color = 1; color < 16; ++color) {
    if (counts[static_cast<size_t>(color)] > counts[static_cast<size_t>(paper)]) paper = color;
  }
  return GridCell{.text = true,
                  .character = Cp437ToUnicode(mark.code),
                  .ink = ShownRgb(surface, mark.color),
                  .paper = ShownRgb(surface, static_cast<uint8_t>(paper))};
}

}  // namespace

std::array<bool, 16> LineColors(const Surface& surface) {
  std::array<int, 16> pixels{};
  std::array<int, 16> edge_pixels{};
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const uint8_t color = surface.At(x, y) & 15U;
      const bool edge = (x > 0 && surface.At(x - 1, y) != color) ||
                        (x + 1 < kScreenWidth && surface.At(x + 1, y) != color) ||
                        (y > 0 && surface.At(x, y - 1) != color) ||
                        (y + 1 < kScreenHeight && surface.At(x, y + 1) != color);
      ++pixels[color];
      if (edge) ++edge_pixels[color];
    }
  }
  std::array<bool, 16> lines{};
  for (size_t color = 0; color < lines.size(); ++color) {
    lines[color] = pixels[color] > 0 && 2 * edge_pixels[color] > pixels[color];
  }
  return lines;
}

int DrawnGridRows(const Surface& surface) {
  const uint8_t background = surface.palette[0];
  for (int y = kScreenHeight - 1; y >= 0; --y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (surface.palette[surface.At(x, y) & 15U] != background) return y / kCellHeightPx + 1;
    }
  }
  return 0;
}

int HalfColor(const std::array<int, 16>& counts, const std::array<bool, 16>& line_colors) {
  int most = -1;
  int line = -1;
  for (int color = 0; color < 16; ++color) {
    const int count = counts[static_cast<size_t>(color)];
    if (count == 0) continue;
    if (most < 0 || count > counts[static_cast<size_t>(most)]) most = color;
    if (line_colors[static_cast<size_t>(color)] && count >= kLinePixels &&
        (line < 0 || count > counts[static_cast<size_t>(line)])) {
      line = color;
    }
  }
  return line >= 0 ? line : most;
}

Grid BuildGrid(const Surface& surface) {
  Grid grid;
  RebuildGridRows(grid, surface, LineColors(surface), 0, kGridRows - 1);
  return grid;
}

void RebuildGridRows(Grid& grid, const Surface& surface, const std::array<bool, 16>& line_colors,
                     int first_row, int last_row) {
  const InkMask ink = InkOfCharacters(surface);
  const auto characters = CharactersByCell(surface);
  grid.background = ShownRgb(surface, 0);
  for (int row = std::max(first_row, 0); row <= std::min(last_row, kGridRows - 1); ++row) {
    for (int column = 0; column < kGridColumns; ++column) {
      const size_t index = static_cast<size_t>(row * kGridColumns + column);
      const int left = column * kCellWidthPx;
      const int top = row * kCellHeightPx;
      grid.cells[index] = characters[index] != nullptr
                              ? CharacterCell(surface, ink, *characters[index], left, top)
                              : BlockCell(surface, ink, line_colors, left, top);
    }
  }
}

}  // namespace murvex
