#include <algorithm>
#include <array>
#include <vector>

#include "platform/graph/coordinates.h"
#include "platform/graph/drawing_state.h"
#include "platform/graph/ellipse.h"
#include "platform/graph/fill_patterns.h"
#include "platform/graph/graph.h"
#include "platform/graph/line.h"
#include "platform/graph/surface_writes.h"

namespace murvex {

namespace {

// The slice's outline as one closed loop: centre, out along the start radius, along the arc,
// back along the end radius.
std::vector<Point> SliceOutline(const Ellipse& ellipse, AngleSpan span) {
  const Point centre{ellipse.cx, ellipse.cy};
  std::vector<Point> loop = LinePath(centre, PointAt(ellipse, span.start));
  const std::vector<Point> arc = ArcChain(ellipse, span);
  loop.insert(loop.end(), arc.begin(), arc.end());
  const std::vector<Point> back = LinePath(PointAt(ellipse, span.end), centre);
  loop.insert(loop.end(), back.begin(), back.end());
  return loop;
}

// Fills every pixel that the outline encloses, by the even-odd rule over the loop through the
// outline's pixel centres. Any pixel reachable from outside in steps left, right, up or down
// without crossing the outline is outside by that rule, so the fill never spills past the outline,
// and the pixels between the outline and the ideal curve are filled too. Only the screen's rows
// are visited, whatever the radius.
void FillEnclosed(const std::vector<Point>& loop) {
  std::array<std::vector<int>, kScreenHeight> crossings;
  for (size_t i = 0; i < loop.size(); ++i) {
    const Point a = loop[i];
    const Point b = loop[(i + 1) % loop.size()];
    if (a.y == b.y) continue;
    // Neighbouring pixels differ by one row: the edge crosses the upper row at the upper end.
    const Point upper = a.y < b.y ? a : b;
    if (upper.y < 0 || upper.y >= kScreenHeight) continue;
    crossings[static_cast<size_t>(upper.y)].push_back(upper.x);
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    auto& row = crossings[static_cast<size_t>(y)];
    std::sort(row.begin(), row.end());
    for (size_t i = 0; i + 1 < row.size(); i += 2) {
      FillSpan(y, row[i] + 1, row[i + 1] - 1);
    }
  }
}

void DrawChain(const std::vector<Point>& chain) {
  for (const Point& p : chain) PutPixel(p.x, p.y, Drawing.color);
}

}  // namespace

void PieSlice(int x, int y, uint16_t start_angle, uint16_t end_angle, uint16_t radius) {
  if (!PixelsDrawn()) return;
  const Ellipse ellipse = EllipseOf(Coord16(x), Coord16(y), radius);
  const AngleSpan span = ReduceAngles(start_angle, end_angle);
  if (span.start == span.end) {
    PutPixel(ellipse.cx, ellipse.cy, Drawing.color);
    return;
  }
  const std::vector<Point> outline = SliceOutline(ellipse, span);
  FillEnclosed(outline);
  DrawChain(outline);
}

void Arc(int x, int y, uint16_t start_angle, uint16_t end_angle, uint16_t radius) {
  if (!PixelsDrawn()) return;
  DrawChain(
      ArcChain(EllipseOf(Coord16(x), Coord16(y), radius), ReduceAngles(start_angle, end_angle)));
}

}  // namespace murvex
