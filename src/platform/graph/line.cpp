/*
 * Traces a line by integer error stepping into a list of pixels, the start plus one for each step
 * along the longer axis, which DrawLine paints and LinePath reverses where a caller needs the
 * other direction.
 */
#include "platform/graph/line.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/graph/drawing_state.h"
#include "platform/graph/graph.h"
#include "platform/graph/surface_writes.h"

namespace murvex {

std::vector<Point> LinePixels(int x1, int y1, int x2, int y2) {
  Point from{x2, y2};
  Point to{x1, y1};
  // Ties depend on the starting end, so fixing it makes both argument orders give the same pixels.
  if (x1 < x2) std::swap(from, to);

  const int dx = std::abs(to.x - from.x);
  const int dy = std::abs(to.y - from.y);
  const int step_y = to.y < from.y ? -1 : 1;
  const bool x_major = dx >= dy;
  const int d_major = x_major ? dx : dy;
  const int d_minor = x_major ? dy : dx;

  std::vector<Point> pixels;
  pixels.reserve(static_cast<size_t>(d_major) + 1);
  Point at = from;
  // From (0, 0) to (4, 2) the error starts at 0, which already moves y: (0, 0), (1, 1), (2, 1),
  // (3, 2), (4, 2).
  int error = 2 * d_minor - d_major;
  pixels.push_back(at);
  for (int step = 0; step < d_major; ++step) {
    const bool minor_moves = error >= 0;
    error += minor_moves ? 2 * d_minor - 2 * d_major : 2 * d_minor;
    if (x_major) {
      ++at.x;
      if (minor_moves) at.y += step_y;
    } else {
      at.y += step_y;
      if (minor_moves) ++at.x;
    }
    pixels.push_back(at);
  }
  return pixels;
}

std::vector<Point> LinePath(Point from, Point to) {
  std::vector<Point> pixels = LinePixels(from.x, from.y, to.x, to.y);
  if (pixels.front() != from) std::reverse(pixels.begin(), pixels.end());
  return pixels;
}

void DrawLine(int x1, int y1, int x2, int y2) {
  for (const Point& p : LinePixels(x1, y1, x2, y2)) PutPixel(p.x, p.y, Drawing.color);
}

void Line(int x1, int y1, int x2, int y2) {
  if (!PixelsDrawn()) return;
  DrawLine(Coord16(x1), Coord16(y1), Coord16(x2), Coord16(y2));
}

}  // namespace murvex
