// Lines by the library's Bresenham rule: the one place that knows it.
#pragma once

#include <vector>

#include "platform/graph/coordinates.h"

namespace murvex {

// The pixels of the line from (x1, y1) to (x2, y2), both ends included, in the order traced:
// from the end with the smaller x (the second end when both x are equal).
std::vector<Point> LinePixels(int x1, int y1, int x2, int y2);
// The same pixels in order from `from` to `to`, whichever end the rule traces from.
std::vector<Point> LinePath(Point from, Point to);
// The line in the drawing colour; coordinates already worked out (not wrapped to 16 bits).
void DrawLine(int x1, int y1, int x2, int y2);

}  // namespace murvex
