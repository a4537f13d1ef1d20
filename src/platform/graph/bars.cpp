/*
 * Draws filled rectangles, flat or with depth. Corners may come in any order: they are sorted
 * first, then the inside is filled row by row through FillSpan, and the version with depth adds
 * its edges with DrawLine. Neither draws while PixelsDrawn is false.
 */
#include <algorithm>
#include <utility>

#include "platform/graph/coordinates.h"
#include "platform/graph/fill_patterns.h"
#include "platform/graph/graph.h"
#include "platform/graph/line.h"
#include "platform/graph/surface_writes.h"

namespace murvex {

namespace {

// Every pixel from (left, upper) to (right, lower), edges included, in the fill style; only the
// part on the screen is visited.
void FillRectangle(int left, int upper, int right, int lower) {
  left = std::max(left, 0);
  upper = std::max(upper, 0);
  right = std::min(right, kScreenWidth - 1);
  lower = std::min(lower, kScreenHeight - 1);
  for (int y = upper; y <= lower; ++y) FillSpan(y, left, right);
}

struct Corners {
  int left, upper, right, lower;
};

// Wrapping comes before sorting because it can change the order: 40000 becomes -25536 and so lies
// left of 10.
Corners Order(int x1, int y1, int x2, int y2) {
  x1 = Coord16(x1);
  y1 = Coord16(y1);
  x2 = Coord16(x2);
  y2 = Coord16(y2);
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

}  // namespace

void Bar(int x1, int y1, int x2, int y2) {
  if (!PixelsDrawn()) return;
  const Corners c = Order(x1, y1, x2, y2);
  FillRectangle(c.left, c.upper, c.right, c.lower);
}

void Bar3D(int x1, int y1, int x2, int y2, uint16_t depth, bool top) {
  if (!PixelsDrawn()) return;
  const Corners c = Order(x1, y1, x2, y2);
  const int d = depth;
  // Three quarters of the depth, rounded down: depth 10 moves the back edges 10 right and 7 up.
  const int e = (3 * d) / 4;

  // The fill stays one pixel inside the outline; a front only two pixels wide has left + 1 > right
  // - 1 and gets none.
  FillRectangle(c.left + 1, c.upper + 1, c.right - 1, c.lower - 1);
  DrawLine(c.left, c.lower, c.left, c.upper);
  DrawLine(c.left, c.upper, c.right, c.upper);
  DrawLine(c.right, c.upper, c.right, c.lower);
  DrawLine(c.right, c.lower, c.left, c.lower);
  if (d == 0) return;
  DrawLine(c.right, c.lower, c.right + d, c.lower - e);
  DrawLine(c.right + d, c.lower - e, c.right + d, c.upper - e);
  if (!top) return;
  DrawLine(c.right + d, c.upper - e, c.left + d, c.upper - e);
  DrawLine(c.left + d, c.upper - e, c.left, c.upper);
  DrawLine(c.right, c.upper, c.right + d, c.upper - e);
}

}  // namespace murvex
