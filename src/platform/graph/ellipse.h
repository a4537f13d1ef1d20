// The ellipse of PieSlice and Arc: its radii, its points and the pixel chain of an arc.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graph/coordinates.h"

namespace murvex {

struct Ellipse {
  int cx = 0;
  int cy = 0;
  int rx = 0;  // horizontal radius: the radius given
  int ry = 0;  // vertical radius: the radius scaled by the screen's aspect
};
Ellipse EllipseOf(int x, int y, uint16_t radius);

// Whole degrees, counter-clockwise from 3 o'clock, start <= end <= 360.
struct AngleSpan {
  int start = 0;
  int end = 0;
};
// Start modulo 360, end modulo 360 unless it is exactly 360; the smaller one first.
AngleSpan ReduceAngles(uint16_t start, uint16_t end);

// The point at a whole angle, with cosine and sine truncated to 1/32768 first.
Point PointAt(const Ellipse& ellipse, int degrees);

// The whole ellipse as the chain of pixels nearest the ideal curve, counter-clockwise on the screen
// from (cx + rx, cy), each touching the next at a side or a corner. In each quarter it holds one
// pixel per column where the curve's slope is at most 1 in size and one per row where it is
// steeper, the pixel whose centre is nearest the curve along that column or row; so the chain is
// the mirror image of itself about both axes.
std::vector<Point> EllipseChain(const Ellipse& ellipse);

// The arc from span.start to span.end counter-clockwise: PointAt(start), the pixels of
// EllipseChain whose directions lie between the two angles, then PointAt(end), each touching the
// next. A span of zero degrees gives no pixels.
std::vector<Point> ArcChain(const Ellipse& ellipse, AngleSpan span);

}  // namespace murvex
