#include "platform/views/terminal_grid/grid_cells.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/characters/cp437.h"
#include "platform/screen/fill_pattern_rows.h"
#include "platform/screen/font.h"
#include "platform/screen/shown_colors.h"

namespace murvex {

namespace {

// The side of a fill pattern's repeat, in pixels.
constexpr int kPatternSize = 8;

// One flag per screen pixel: part of a drawn character; and per pixel row, whether any is.
struct InkMask {
  std::vector<bool> pixels = std::vector<bool>(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  std::array<bool, kScreenHeight> rows{};
  bool operator[](size_t index) const { return pixels[index]; }
};
using Counts = std::array<int, 16>;

size_t PixelIndex(int x, int y) { return static_cast<size_t>(y) * kScreenWidth + x; }

// Marks the pixels that the recorded characters set: those of their glyphs that still show the
// character's colour.
InkMask InkOfCharacters(const Surface& surface) {
  InkMask ink;
  for (const GlyphMark& mark : surface.glyphs) {
    const GlyphRows& rows = Glyph(mark.code);
    for (int row = 0; row < kGlyphCellPx; ++row) {
      for (int column = 0; column < kGlyphCellPx; ++column) {
        const int x = mark.x + column;
        const int y = mark.y + row;
        if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) continue;
        const bool set = GlyphPixelSet(rows, row, column);
        if (set && surface.At(x, y) == mark.color) {
          ink.pixels[PixelIndex(x, y)] = true;
          ink.rows[static_cast<size_t>(y)] = true;
        }
      }
    }
  }
  return ink;
}

// A run of characters that starts less than this far after the end of the one before it on its
// line follows it: a label and its figure.
constexpr int kFollowingGapPx = 3 * kGlyphCellPx;

// The character shown in each cell, or null. The characters of one run (same line, 8 pixels
// apart) stand side by side from the cell of the run's first; on a grid wider than 80 columns they
// would otherwise be spread out with gaps between them, and the clock's digits would jump. A run
// that follows another closely on its line keeps the blanks between them that the text mode's
// columns show, rather than its own place scaled: a terminal's characters are narrower than the
// chart's scaled ones, and a label would stand far from its figure.
// Returned as the cells that hold one, by cell index (row by row), in order: a few hundred
// characters in a grid of thousands of cells.
using PlacedCharacters = std::vector<std::pair<size_t, const GlyphMark*>>;

PlacedCharacters CharactersByCell(const Surface& surface, GridGeometry geometry) {
  PlacedCharacters cells;
  std::vector<size_t> order(surface.glyphs.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const GlyphMark& first = surface.glyphs[a];
    const GlyphMark& second = surface.glyphs[b];
    return first.y != second.y ? first.y < second.y : first.x < second.x;
  });
  const GlyphMark* previous = nullptr;
  int previous_column = 0;
  for (size_t index : order) {
    const GlyphMark& mark = surface.glyphs[index];
    const int centre_x = mark.x + kGlyphCellPx / 2;
    const int centre_y = mark.y + kGlyphCellPx / 2;
    if (centre_x < 0 || centre_y < 0 || centre_x >= kScreenWidth || centre_y >= kScreenHeight) {
      previous = nullptr;
      continue;
    }
    const bool same_line = previous != nullptr && previous->y == mark.y;
    int column = geometry.ColumnOf(centre_x);
    if (same_line && mark.x == previous->x) {
      column = previous_column;  // drawn over the previous one: the later shows
    } else if (same_line && mark.x == previous->x + kGlyphCellPx) {
      column = previous_column + 1;
    } else if (same_line && mark.x > previous->x + kGlyphCellPx &&
               mark.x - (previous->x + kGlyphCellPx) < kFollowingGapPx) {
      const int blanks =
          (centre_x / kGlyphCellPx) - (previous->x + kGlyphCellPx / 2) / kGlyphCellPx - 1;
      column = previous_column + 1 + blanks;
    }
    previous = &mark;
    previous_column = column;
    if (column >= geometry.columns) continue;
    const int row = geometry.RowOf(centre_y);
    cells.emplace_back(static_cast<size_t>(row * geometry.columns + column), &mark);
  }
  // Of two in one cell the one placed later shows: kept last by the stable sort, and the others
  // dropped.
  std::stable_sort(cells.begin(), cells.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  PlacedCharacters shown;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i + 1 < cells.size() && cells[i + 1].first == cells[i].first) continue;
    shown.push_back(cells[i]);
  }
  return shown;
}

Counts CountColors(const Surface& surface, const InkMask& ink, int left, int top, int right,
                   int bottom) {
  Counts counts{};
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (!ink[PixelIndex(x, y)]) ++counts[surface.At(x, y) & 15U];
    }
  }
  return counts;
}

// The bits of `pattern` for the eight pixels from (x, y) on, bit i for pixel x + i.
unsigned PatternBitsFrom(uint8_t pattern, int x, int y) {
  const PatternRows& rows = PatternOf(pattern);
  // Bit 7 of a pattern row is its leftmost pixel: reversed, bit j is pixel j of the repeat.
  const auto row = rows[static_cast<size_t>(((y % kPatternSize) + kPatternSize) % kPatternSize)];
  unsigned reversed = 0;
  for (int bit = 0; bit < kPatternSize; ++bit) reversed |= ((row >> (7 - bit)) & 1U) << bit;
  const int phase = ((x % kPatternSize) + kPatternSize) % kPatternSize;
  return std::rotr(static_cast<uint8_t>(reversed), phase);
}

struct PatternFit {
  uint8_t pattern = kSolidPattern;
  uint8_t color = 0;
};

PatternFit FitPattern(const Surface& surface, const InkMask* ink, int left, int top, int right,
                      int bottom) {
  Counts counts{};
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (ink == nullptr || !(*ink)[PixelIndex(x, y)]) ++counts[surface.At(x, y) & 15U];
    }
  }
  int color = 0;  // the most common colour other than the background
  int most = 0;
  for (int candidate = 1; candidate < 16; ++candidate) {
    if (counts[static_cast<size_t>(candidate)] > most) {
      most = counts[static_cast<size_t>(candidate)];
      color = candidate;
    }
  }
  PatternFit best;
  if (color == 0) return best;
  // Which patterns to weigh: a pattern never laid on the screen is not there, however well a
  // solid area's edges fit it.
  std::array<size_t, kDrawnPatterns.size()> weighed{};
  size_t weighed_count = 0;
  for (size_t index = 0; index < kDrawnPatterns.size(); ++index) {
    if (HasFillPattern(surface, kDrawnPatterns[index])) weighed[weighed_count++] = index;
  }
  std::array<int, kDrawnPatterns.size()> hit{};
  std::array<int, kDrawnPatterns.size()> miss{};
  std::array<int, kDrawnPatterns.size()> bad{};
  // Eight pixels at a time, as bits (bit i: the piece's pixel i), against each pattern's bits
  // there: a hit is a set bit on the colour, a miss a set bit on the background, anything else
  // but the background a pixel the pattern does not explain.
  for (int y = top; y < bottom; ++y) {
    for (int piece = left; piece < right; piece += kPatternSize) {
      const int width = std::min(kPatternSize, right - piece);
      unsigned in_color = 0;
      unsigned in_background = 0;
      unsigned in_other = 0;
      for (int i = 0; i < width; ++i) {
        const int x = piece + i;
        if (ink != nullptr && (*ink)[PixelIndex(x, y)]) continue;
        const int pixel = surface.At(x, y) & 15;
        const unsigned bit = 1U << i;
        if (pixel == color) {
          in_color |= bit;
        } else if (pixel == 0) {
          in_background |= bit;
        } else {
          in_other |= bit;
        }
      }
      for (size_t k = 0; k < weighed_count; ++k) {
        const size_t index = weighed[k];
        const unsigned set = PatternBitsFrom(kDrawnPatterns[index], piece, y);
        hit[index] += std::popcount(set & in_color);
        miss[index] += std::popcount(set & in_background);
        bad[index] += std::popcount(in_other | (in_color & ~set));
      }
    }
  }
  int best_bad = 0;
  int best_miss = 0;
  for (size_t k = 0; k < weighed_count; ++k) {
    const size_t index = weighed[k];
    // Half the pattern's bits there at least (the window may reach over the area's edge), and
    // nearly every pixel of the colour one of them: a solid fill sets as many pixels off the
    // pattern.
    const bool fits = hit[index] >= 2 && hit[index] * 2 >= hit[index] + miss[index] &&
                      bad[index] * 4 <= hit[index];
    if (!fits) continue;
    if (best.pattern == kSolidPattern || bad[index] < best_bad ||
        (bad[index] == best_bad && miss[index] < best_miss)) {
      best = PatternFit{kDrawnPatterns[index], static_cast<uint8_t>(color)};
      best_bad = bad[index];
      best_miss = miss[index];
    }
  }
  return best;
}

struct CellBox {
  int left;
  int top;
  int right;  // excluded
  int bottom;
  int middle_x;  // the first pixel column of the right parts
};

CellBox BoxOf(int left, int top, int right, int bottom) {
  return CellBox{left, top, right, bottom, left + (right - left + 1) / 2};
}

// The first pixel row of part row `part` of `rows`; for 2 rows the lower half begins at the
// middle, rounded down.
int PartTop(const CellBox& box, int part, int rows) {
  return box.top + (part * (box.bottom - box.top) + rows - 1) / rows;
}

// Colour numbers that show the same colour count as one, the lowest of them: they look alike, and a
// cell must not be split between them (the chart paints white over a white background).
using SameColors = std::array<uint8_t, 16>;

SameColors SameColorsOf(const ShownPalette& shown) {
  SameColors same{};
  for (uint8_t color = 0; color < 16; ++color) {
    same[color] = color;
    for (uint8_t lower = 0; lower < color; ++lower) {
      if (shown[lower] == shown[color]) {
        same[color] = lower;
        break;
      }
    }
  }
  return same;
}

// What the colour numbers show during one rebuild.
struct CellColors {
  ShownPalette shown;
  SameColors same;
};

// The colour counts of the parts of a cell split into 2 x `rows` (Mosaic's order). With a
// pattern, the pixels it explains count as background, so that only an outline through it
// remains.
constexpr int kMostParts = 8;
using PartCounts = std::array<Counts, kMostParts>;

PartCounts CountParts(const Surface& surface, const InkMask& ink, const CellBox& box, int rows,
                      const PatternFit* fit, const SameColors& same) {
  PartCounts parts{};
  int part_row = 0;
  for (int y = box.top; y < box.bottom; ++y) {
    while (part_row + 1 < rows && y >= PartTop(box, part_row + 1, rows)) ++part_row;
    for (int x = box.left; x < box.right; ++x) {
      if (ink[PixelIndex(x, y)]) continue;
      int color = surface.At(x, y) & 15;
      if (fit != nullptr && color == fit->color && PatternSets(PatternOf(fit->pattern), x, y)) {
        color = 0;
      }
      const int part = part_row * 2 + (x >= box.middle_x ? 1 : 0);
      ++parts[static_cast<size_t>(part)][same[static_cast<size_t>(color)]];
    }
  }
  return parts;
}

int Total(const Counts& counts) { return std::accumulate(counts.begin(), counts.end(), 0); }

struct BlockChoice {
  GridCell cell;
  int cost = 0;  // pixels shown in another colour, a line's lost pixels 16 times
};

// The symbol of `mosaic` and its two colours that keep most pixels of the cell, never at the cost
// of a line: a part that a line colour crosses shows that colour where any symbol can.
BlockChoice MosaicCell(const ShownPalette& palette, const PartCounts& parts, const CellBox& box,
                       const std::array<bool, 16>& lines, const Mosaic& mosaic) {
  const int part_count = 2 * mosaic.rows;
  const int part_width = std::max(box.middle_x - box.left, 1);
  const int part_height = std::max(PartTop(box, 1, mosaic.rows) - box.top, 1);
  const int line_pixels = LinePixelsFor(part_width, part_height);
  std::array<uint8_t, 16> present{};  // the colours the cell has, in order
  size_t colors = 0;
  std::array<int, kMostParts> totals{};
  for (size_t color = 0; color < 16; ++color) {
    bool here = false;
    for (int part = 0; part < part_count; ++part) {
      here = here || parts[static_cast<size_t>(part)][color] > 0;
    }
    if (here) present[colors++] = static_cast<uint8_t>(color);
  }
  for (int part = 0; part < part_count; ++part) {
    totals[static_cast<size_t>(part)] = Total(parts[static_cast<size_t>(part)]);
  }
  int best_cost = -1;
  uint8_t best_mask = 0;
  int best_ink = colors > 0 ? present[0] : 0;
  int best_paper = best_ink;
  if (colors > 1) {
    // The counts of the colours present only, in their order, so that each symbol weighs a few
    // colours rather than sixteen.
    std::array<std::array<int, 16>, kMostParts> compact{};
    std::array<bool, 16> compact_lines{};
    for (size_t k = 0; k < colors; ++k) {
      compact_lines[k] = lines[present[k]];
      for (int part = 0; part < part_count; ++part) {
        compact[static_cast<size_t>(part)][k] = parts[static_cast<size_t>(part)][present[k]];
      }
    }
    // A line colour's pixels in each part where they are enough to count (line_pixels), by
    // colour: what a part loses, 16 times over, when it shows another colour.
    std::array<std::array<int, 16>, kMostParts> line_weight{};
    std::array<int, 16> color_total{};
    std::array<int, 16> color_line_weight{};
    int all_pixels = 0;
    int all_line_weight = 0;
    for (int part = 0; part < part_count; ++part) {
      all_pixels += totals[static_cast<size_t>(part)];
      for (size_t k = 0; k < colors; ++k) {
        const int here = compact[static_cast<size_t>(part)][k];
        const int weight = compact_lines[k] && here >= line_pixels ? here : 0;
        line_weight[static_cast<size_t>(part)][k] = weight;
        color_total[k] += here;
        color_line_weight[k] += weight;
        all_line_weight += weight;
      }
    }
    // For every mask, the counts and line weights of its parts by colour, each from the mask
    // without its lowest part: a symbol then weighs its colours without a walk over its parts.
    constexpr size_t kMostMasks = size_t{1} << kMostParts;
    const auto masks = static_cast<size_t>(1U << part_count);
    std::array<std::array<int, 16>, kMostMasks> mask_counts;
    std::array<std::array<int, 16>, kMostMasks> mask_weights;
    for (size_t k = 0; k < colors; ++k) {
      mask_counts[0][k] = 0;
      mask_weights[0][k] = 0;
    }
    for (size_t mask = 1; mask < masks; ++mask) {
      const size_t lowest = static_cast<size_t>(std::countr_zero(mask));
      const size_t rest = mask & (mask - 1);
      for (size_t k = 0; k < colors; ++k) {
        mask_counts[mask][k] = mask_counts[rest][k] + compact[lowest][k];
        mask_weights[mask][k] = mask_weights[rest][k] + line_weight[lowest][k];
      }
    }
    // HalfColor over the colours present, as their index: they come in the same order, so ties
    // go the same way.
    auto half_color = [&](const std::array<int, 16>& counts) {
      int most = -1;
      int line = -1;
      for (size_t k = 0; k < colors; ++k) {
        const int count = counts[k];
        if (count == 0) continue;
        if (most < 0 || count > counts[static_cast<size_t>(most)]) most = static_cast<int>(k);
        if (compact_lines[k] && count >= line_pixels &&
            (line < 0 || count > counts[static_cast<size_t>(line)])) {
          line = static_cast<int>(k);
        }
      }
      return line >= 0 ? line : most;
    };
    for (const Mosaic::Symbol& symbol : mosaic.symbols) {
      const uint8_t mask = symbol.mask;
      const std::array<int, 16>& in_ink = mask_counts[mask];
      std::array<int, 16> in_paper{};
      for (size_t k = 0; k < colors; ++k) in_paper[k] = color_total[k] - in_ink[k];
      int ink = half_color(in_ink);
      int paper = half_color(in_paper);
      if (ink < 0) ink = paper;
      if (paper < 0) paper = ink;
      if (ink < 0) continue;  // no pixels at all: not with two colours present
      const auto ink_k = static_cast<size_t>(ink);
      const auto paper_k = static_cast<size_t>(paper);
      // Every pixel not in the colour its part shows, and a line lost weighs far more than a
      // fill's edge.
      const int kept = in_ink[ink_k] + in_paper[paper_k];
      const int lines_kept =
          mask_weights[mask][ink_k] + (color_line_weight[paper_k] - mask_weights[mask][paper_k]);
      const int cost = (all_pixels - kept) + 16 * (all_line_weight - lines_kept);
      if (best_cost < 0 || cost < best_cost) {
        best_cost = cost;
        best_mask = mask;
        best_ink = present[ink_k];
        best_paper = present[paper_k];
      }
    }
  }
  // One colour only: a blank cell in it, the cheapest to send.
  const auto whole = static_cast<uint8_t>((1U << part_count) - 1);
  if (best_mask == whole) best_paper = best_ink;
  if (best_ink == best_paper || best_mask == 0) best_mask = 0;
  if (best_mask == 0) best_ink = best_paper;
  return BlockChoice{
      .cell = GridCell{.kind = GridCell::Kind::Block,
                       .mask = best_mask,
                       .rows = static_cast<uint8_t>(best_mask == 0 ? 2 : mosaic.rows),
                       .character = best_mask == 0 ? U' ' : mosaic.SymbolOf(best_mask),
                       .ink = palette[static_cast<size_t>(best_ink)],
                       .paper = palette[static_cast<size_t>(best_paper)]},
      .cost = std::max(best_cost, 0)};
}

// The line colours a block cell shows.
std::array<bool, 16> LinesShown(const GridCell& cell, const ShownPalette& palette,
                                const std::array<bool, 16>& lines) {
  std::array<bool, 16> shown{};
  for (size_t color = 0; color < 16; ++color) {
    const Rgb rgb = palette[color];
    shown[color] = lines[color] && (rgb == cell.paper || (cell.mask != 0 && rgb == cell.ink));
  }
  return shown;
}

// Of the splits `symbols` has, the one that keeps the cell best; a finer one only where it keeps
// more than the coarser ones and still shows every line the quadrants show: its smaller parts
// may each hold too little of a line to count it, and the line would vanish into the fill.
GridCell BlockCell(const Surface& surface, const InkMask& ink, const CellBox& box,
                   const PatternFit* fit, const CellColors& colors,
                   const std::array<bool, 16>& lines, const CellSymbols& symbols) {
  const auto& mosaics = symbols.Mosaics();
  BlockChoice best = MosaicCell(
      colors.shown, CountParts(surface, ink, box, mosaics.front().rows, fit, colors.same), box,
      lines, mosaics.front());
  const std::array<bool, 16> quadrant_lines = LinesShown(best.cell, colors.shown, lines);
  for (size_t finer = 1; finer < mosaics.size() && best.cost > 0; ++finer) {
    const Mosaic& mosaic = mosaics[finer];
    const BlockChoice choice =
        MosaicCell(colors.shown, CountParts(surface, ink, box, mosaic.rows, fit, colors.same), box,
                   lines, mosaic);
    if (choice.cost >= best.cost) continue;
    const std::array<bool, 16> shown = LinesShown(choice.cell, colors.shown, lines);
    bool keeps_lines = true;
    for (size_t color = 0; color < 16; ++color) {
      keeps_lines = keeps_lines && (!quadrant_lines[color] || shown[color]);
    }
    if (keeps_lines) best = choice;
  }
  return best.cell;
}

// The paper behind a character: the most common colour of the cell's other pixels.
GridCell CharacterCell(const Surface& surface, const InkMask& ink, const GlyphMark& mark,
                       const CellBox& box, const ShownPalette& shown) {
  Counts counts = CountColors(surface, ink, box.left, box.top, box.right, box.bottom);
  counts[mark.color & 15U] = 0;  // the character must not vanish into its own paper
  int paper = 0;
  for (int color = 1; color < 16; ++color) {
    if (counts[static_cast<size_t>(color)] > counts[static_cast<size_t>(paper)]) paper = color;
  }
  return GridCell{.kind = GridCell::Kind::Text,
                  .mask = 0,
                  .character = Cp437ToUnicode(mark.code),
                  .ink = shown[mark.color & 15U],
                  .paper = shown[static_cast<size_t>(paper)]};
}

// A pattern is 8 pixels across: a cell smaller than that is judged by the 8 x 8 pixels around
// its centre.
void PatternWindow(const CellBox& box, int& left, int& top, int& right, int& bottom) {
  left = box.left;
  right = box.right;
  top = box.top;
  bottom = box.bottom;
  if (right - left < kPatternSize) {
    left = std::clamp((box.left + box.right - kPatternSize) / 2, 0, kScreenWidth - kPatternSize);
    right = left + kPatternSize;
  }
  if (bottom - top < kPatternSize) {
    top = std::clamp((box.top + box.bottom - kPatternSize) / 2, 0, kScreenHeight - kPatternSize);
    bottom = top + kPatternSize;
  }
}

GridCell PlainCell(const Surface& surface, const InkMask& ink, const CellBox& box,
                   const std::array<bool, 16>& lines, const CellSymbols& symbols,
                   const CellColors& colors, bool patterns) {
  if (!patterns) return BlockCell(surface, ink, box, nullptr, colors, lines, symbols);
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  PatternWindow(box, left, top, right, bottom);
  const PatternFit fit = FitPattern(surface, &ink, left, top, right, bottom);
  if (fit.pattern == kSolidPattern) {
    return BlockCell(surface, ink, box, nullptr, colors, lines, symbols);
  }
  // What the pattern does not explain in the cell itself is an outline through the area: it
  // shows as a line on the background, the pattern's drawing elsewhere.
  const PartCounts rest = CountParts(surface, ink, box, 2, &fit, colors.same);
  const int quadrant_width = std::max(box.middle_x - box.left, 1);
  const int quadrant_height = std::max(PartTop(box, 1, 2) - box.top, 1);
  const int line_pixels = LinePixelsFor(quadrant_width, quadrant_height);
  for (size_t quadrant = 0; quadrant < 4; ++quadrant) {
    for (size_t color = 1; color < 16; ++color) {
      if (rest[quadrant][color] >= line_pixels) {
        return BlockCell(surface, ink, box, &fit, colors, lines, symbols);
      }
    }
  }
  return GridCell{.kind = GridCell::Kind::Pattern,
                  .mask = 0,
                  .character = symbols.PatternSymbol(fit.pattern),
                  .ink = colors.shown[fit.color],
                  .paper = colors.shown[0]};
}

// Whether any fill pattern that only its drawing tells apart was laid on the screen.
bool HasDrawnPatterns(const Surface& surface) {
  return std::any_of(kDrawnPatterns.begin(), kDrawnPatterns.end(),
                     [&](uint8_t pattern) { return HasFillPattern(surface, pattern); });
}

// What a cell's result follows from: the shape of its box and the colour numbers of its pixels
// (a drawn character's own as one more value), and where patterns were laid, those of the
// pattern window around it and the window's place in the patterns' repeat. Cells of one key come
// out alike, and a chart's cells are a few hundred cases however many there are: each case is
// worked out once.
// Of each pixel column, over the pixel rows of one row of cells: the colour number all its pixels
// have, or kMixedColumn (another colour, or a drawn character's pixel, among them).
constexpr uint8_t kMixedColumn = 0xFF;
using ColumnColors = std::array<uint8_t, kScreenWidth>;

void FindColumnColors(const Surface& surface, const InkMask& ink, int top, int bottom,
                      ColumnColors& columns) {
  const uint8_t* first = &surface.pixels[PixelIndex(0, top)];
  for (int x = 0; x < kScreenWidth; ++x) columns[static_cast<size_t>(x)] = first[x] & 15U;
  for (int y = top + 1; y < bottom; ++y) {
    const uint8_t* pixels = &surface.pixels[PixelIndex(0, y)];
    for (int x = 0; x < kScreenWidth; ++x) {
      uint8_t& column = columns[static_cast<size_t>(x)];
      column = (pixels[x] & 15U) == column ? column : kMixedColumn;
    }
  }
  for (int y = top; y < bottom; ++y) {
    if (!ink.rows[static_cast<size_t>(y)]) continue;
    for (int x = 0; x < kScreenWidth; ++x) {
      if (ink[PixelIndex(x, y)]) columns[static_cast<size_t>(x)] = kMixedColumn;
    }
  }
}

class CaseKey {
 public:
  // False for a window larger than any grid of at least 80 x 25 cells gives, which has no key.
  // `columns`, where there are no patterns: the column colours of the cell's row, which tell a
  // cell of one colour without a look at its pixels.
  bool Take(const Surface& surface, const InkMask& ink, const CellBox& box, bool patterns,
            const ColumnColors* columns) {
    if (columns != nullptr) {
      const uint8_t color = (*columns)[static_cast<size_t>(box.left)];
      bool one_color = color != kMixedColumn;
      for (int x = box.left + 1; one_color && x < box.right; ++x) {
        one_color = (*columns)[static_cast<size_t>(x)] == color;
      }
      if (one_color) {
        TakeOneColor(static_cast<char>(color));
        return true;
      }
    }
    int left = box.left;
    int top = box.top;
    int right = box.right;
    int bottom = box.bottom;
    if (patterns) PatternWindow(box, left, top, right, bottom);
    const int width = right - left;
    size_ = kShapeBytes + static_cast<size_t>(width * (bottom - top));
    if (width > kPatternSize || size_ > bytes_.size()) return false;
    char* at = bytes_.data();
    for (int value :
         {box.right - box.left, box.bottom - box.top, box.left - left, box.top - top, width,
          bottom - top, patterns ? left % kPatternSize : 0, patterns ? top % kPatternSize : 0}) {
      *at++ = static_cast<char>(value);
    }
    const char* const first_pixel = at;
    // A row of the window is 8 pixels at most: taken as one word (the bytes past its width are
    // overwritten by the next row, or lie past the key).
    constexpr uint64_t kLowBits = 0x0F0F0F0F0F0F0F0FU;
    constexpr uint64_t kEveryByte = 0x0101010101010101U;
    uint64_t in_width = 0;  // the bytes of the row's pixels
    std::memset(&in_width, 0xFF, static_cast<size_t>(width));
    uint64_t first_broadcast = 0;
    uint64_t differs = 0;
    bool inked = false;
    for (int y = top; y < bottom; ++y) {
      const size_t from = PixelIndex(left, y);
      uint64_t word = 0;
      if (from + sizeof word <= surface.pixels.size()) {
        std::memcpy(&word, &surface.pixels[from], sizeof word);
      } else {
        std::memcpy(&word, &surface.pixels[from], static_cast<size_t>(width));
      }
      word &= kLowBits;
      std::memcpy(at, &word, sizeof word);
      if (y == top) first_broadcast = static_cast<uint8_t>(*at) * kEveryByte;
      differs |= (word ^ first_broadcast) & in_width;
      if (ink.rows[static_cast<size_t>(y)]) {
        for (int x = 0; x < width; ++x) {
          if (ink[PixelIndex(left + x, y)]) {
            at[x] = kInk;
            inked = true;
          }
        }
      }
      at += width;
    }
    // A cell of one colour, the most common kind, shows that colour whatever its box: one key,
    // so that a row of them is one case however the cells' widths alternate.
    if (!inked && differs == 0) TakeOneColor(*first_pixel);
    return true;
  }
  std::string_view View() const { return {bytes_.data(), size_}; }
  bool operator==(const CaseKey& other) const {
    if (size_ != other.size_) return false;
    if (size_ == 2) return bytes_[1] == other.bytes_[1];  // one colour
    return std::memcmp(bytes_.data(), other.bytes_.data(), size_) == 0;
  }

 private:
  static constexpr char kInk = 16;
  static constexpr size_t kShapeBytes = 8;

  void TakeOneColor(char color) {
    bytes_[0] = 0;  // no box is 0 pixels wide
    bytes_[1] = color;
    size_ = 2;
  }

  // The shape, then a window of 8 pixels across (the cells are as wide at most) and as tall as a
  // cell of the text-mode grid, and room for the last row's whole word.
  std::array<char, kShapeBytes + kPatternSize*(kScreenHeight / kTextModeRows) + 8> bytes_{};
  size_t size_ = 0;
};

struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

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

int LinePixelsFor(int width, int height) {
  // A line across the part leaves about its shorter side in pixels: two fifths of that, so that
  // a line's end inside it counts too (3 for the 8 x 7 halves of the text-mode grid).
  return std::max(1, (2 * std::min(width, height) + 4) / 5);
}

int DrawnGridRows(const Surface& surface, GridGeometry geometry) {
  const uint8_t background = surface.palette[0];
  for (int y = kScreenHeight - 1; y >= 0; --y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (surface.palette[surface.At(x, y) & 15U] != background) return geometry.RowOf(y) + 1;
    }
  }
  return 0;
}

int HalfColor(const std::array<int, 16>& counts, const std::array<bool, 16>& line_colors,
              int line_pixels) {
  int most = -1;
  int line = -1;
  for (int color = 0; color < 16; ++color) {
    const int count = counts[static_cast<size_t>(color)];
    if (count == 0) continue;
    if (most < 0 || count > counts[static_cast<size_t>(most)]) most = color;
    if (line_colors[static_cast<size_t>(color)] && count >= line_pixels &&
        (line < 0 || count > counts[static_cast<size_t>(line)])) {
      line = color;
    }
  }
  return line >= 0 ? line : most;
}

uint8_t PatternAround(const Surface& surface, int left, int top, int right, int bottom,
                      uint8_t* color) {
  const PatternFit fit = FitPattern(surface, nullptr, std::max(left, 0), std::max(top, 0),
                                    std::min(right, kScreenWidth), std::min(bottom, kScreenHeight));
  if (color != nullptr) *color = fit.color;
  return fit.pattern;
}

Grid BuildGrid(const Surface& surface, GridGeometry geometry, const CellSymbols& symbols) {
  Grid grid(geometry);
  RebuildGridRows(grid, surface, LineColors(surface), 0, geometry.rows - 1, symbols);
  return grid;
}

namespace {

// A cell's result depends on the pixels of its box, widened to a pattern's size at most.
bool Touched(const CellBox& box, const ScreenDelta& changes) {
  const int left = box.left - kPatternSize;
  const int right = box.right + kPatternSize;  // excluded
  const int top = std::max(box.top - kPatternSize, 0);
  const int bottom = std::min(box.bottom + kPatternSize, kScreenHeight);
  for (int y = top; y < bottom; ++y) {
    const ColumnSpan& span = changes.rows[static_cast<size_t>(y)];
    if (!span.Empty() && span.first < right && span.last >= left) return true;
  }
  for (const GlyphMark& mark : changes.glyphs) {
    if (mark.x < right && mark.x + kGlyphCellPx > left && mark.y < bottom &&
        mark.y + kGlyphCellPx > top) {
      return true;
    }
  }
  return false;
}

}  // namespace

void RebuildGridRows(Grid& grid, const Surface& surface, const std::array<bool, 16>& line_colors,
                     int first_row, int last_row, const CellSymbols& symbols,
                     const ScreenDelta* changes) {
  const GridGeometry geometry = grid.geometry;
  const InkMask ink = InkOfCharacters(surface);
  const PlacedCharacters characters = CharactersByCell(surface, geometry);
  CellColors colors;
  colors.shown = ShownPaletteOf(surface);
  colors.same = SameColorsOf(colors.shown);
  std::array<bool, 16> lines{};
  for (size_t color = 0; color < 16; ++color) {
    if (line_colors[color]) lines[colors.same[color]] = true;
  }
  const bool patterns = HasDrawnPatterns(surface);
  std::unordered_map<std::string, GridCell, KeyHash, std::equal_to<>> cases;
  // Most cells are one of the cell before them (the background, the inside of an area): the key
  // of the cell before is kept beside the one being taken.
  std::array<CaseKey, 2> keys;
  size_t taken = 0;
  GridCell previous;
  grid.background = colors.shown[0];
  // The cells' edges, found once rather than by two divisions for each cell.
  std::vector<int> lefts(static_cast<size_t>(geometry.columns) + 1);
  for (int column = 0; column <= geometry.columns; ++column) {
    lefts[static_cast<size_t>(column)] = geometry.Left(column);
  }
  ColumnColors columns{};
  auto next_character = characters.begin();
  for (int row = std::max(first_row, 0); row <= std::min(last_row, geometry.rows - 1); ++row) {
    const int top = geometry.Top(row);
    const int bottom = geometry.Top(row + 1);
    if (!patterns) FindColumnColors(surface, ink, top, bottom, columns);
    for (int column = 0; column < geometry.columns; ++column) {
      const size_t index = static_cast<size_t>(row * geometry.columns + column);
      const CellBox box = BoxOf(lefts[static_cast<size_t>(column)], top,
                                lefts[static_cast<size_t>(column) + 1], bottom);
      while (next_character != characters.end() && next_character->first < index) {
        ++next_character;
      }
      const GlyphMark* character =
          next_character != characters.end() && next_character->first == index
              ? next_character->second
              : nullptr;
      if (changes != nullptr && !changes->whole && character == nullptr &&
          grid.cells[index].kind != GridCell::Kind::Text && !Touched(box, *changes)) {
        continue;
      }
      if (character != nullptr) {
        grid.cells[index] = CharacterCell(surface, ink, *character, box, colors.shown);
        continue;
      }
      CaseKey& key = keys[taken];
      if (!key.Take(surface, ink, box, patterns, patterns ? nullptr : &columns)) {
        grid.cells[index] = PlainCell(surface, ink, box, lines, symbols, colors, patterns);
        continue;
      }
      if (!(key == keys[1 - taken])) {
        auto known = cases.find(key.View());
        if (known == cases.end()) {
          known = cases
                      .emplace(std::string(key.View()),
                               PlainCell(surface, ink, box, lines, symbols, colors, patterns))
                      .first;
        }
        previous = known->second;
        taken = 1 - taken;
      }
      grid.cells[index] = previous;
    }
  }
}

}  // namespace murvex
