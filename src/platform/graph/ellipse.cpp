#include "platform/graph/ellipse.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

#include "platform/graph/line.h"

namespace murvex {

namespace {

// 7750/10000 is the aspect of the 640 x 350 screen shown at 4:3.
constexpr int kAspectNumerator = 7750;
constexpr int kAspectDenominator = 10000;
constexpr double kTrigUnit = 32768.0;
// How many pixels of the chain beyond an end point's direction may join that end point to it.
constexpr size_t kJoinReach = 3;

// The pixel tests compare squares of radii and offsets exactly; for a radius of 65535 the fourth
// power of a radius needs more than 64 bits.
__extension__ using Wide = __int128;

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

double TruncatedTrig(double value) { return std::trunc(value * kTrigUnit) / kTrigUnit; }

bool Touching(Point a, Point b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; }

Wide Square(int value) { return Wide{value} * value; }

// Where the ellipse crosses the line at offset `along` from the centre (a column when `across` is
// the vertical radius), the nearest whole offset from the centre: the curve lies at
// across * sqrt(1 - along^2 / extent^2), and the answer is the largest k whose pixel's inner edge
// k - 1/2 the curve still reaches. The test is exact, so the only ties are curves exactly half
// way between two pixel centres, and they take the pixel farther from the centre.
int NearestOffset(int across, int along, int extent) {
  if (extent == 0) return across;  // a flat ellipse: its one line spans the whole radius
  const Wide reach = 4 * Square(across) * (Square(extent) - Square(along));
  const auto reaches = [&](long k) {
    return k == 0 || Square(extent) * Square(static_cast<int>(2 * k - 1)) <= reach;
  };
  const double share = static_cast<double>(along) / extent;
  long k = std::lround(across * std::sqrt(1.0 - share * share));
  while (k > 0 && !reaches(k)) --k;
  while (reaches(k + 1)) ++k;
  return static_cast<int>(k);
}

// The quarter from (rx, 0) to (0, ry), offsets from the centre with y counted upward: one pixel
// per row where the curve is steeper than 1 in 1, then one per column where it is not. Where the
// two parts leave a gap near the 45-degree point, the nearest pixels of the columns between
// close it.
std::vector<Point> QuarterChain(int rx, int ry) {
  const Wide radii = Square(rx) + Square(ry);
  const auto steep_row = [&](int y) { return Square(y) * radii < Square(ry) * Square(ry); };
  const auto flat_column = [&](int x) { return Square(x) * radii <= Square(rx) * Square(rx); };
  int last_flat = 0;
  while (last_flat < rx && flat_column(last_flat + 1)) ++last_flat;

  std::vector<Point> quarter;
  const auto add = [&](Point p) {
    if (quarter.empty() || quarter.back() != p) quarter.push_back(p);
  };
  for (int y = 0; steep_row(y); ++y) add({NearestOffset(rx, y, ry), y});
  for (int x = quarter.empty() ? last_flat : quarter.back().x - 1; x > last_flat; --x) {
    add({x, NearestOffset(ry, x, rx)});
  }
  for (int x = last_flat; x >= 0; --x) add({x, NearestOffset(ry, x, rx)});
  return quarter;
}

// The ellipse's eccentric angle of a pixel in degrees, 0 to below 360: the angle a whose point
// (rx cos a, ry sin a) lies in the pixel's direction.
double DirectionOf(const Ellipse& ellipse, Point p) {
  const double degrees = std::atan2(static_cast<double>(ellipse.cy - p.y) * ellipse.rx,
                                    static_cast<double>(p.x - ellipse.cx) * ellipse.ry) *
                         180.0 / std::numbers::pi;
  return degrees < 0 ? degrees + 360.0 : degrees;
}

// Appends p, bridging by the line rule where it does not touch the chain's last pixel: only next
// to an end point of the formula that lies pixels off the curve, as the truncated cosine and sine
// put it at large radii.
void Extend(std::vector<Point>& chain, Point p) {
  if (chain.empty()) {
    chain.push_back(p);
    return;
  }
  if (chain.back() == p) return;
  if (Touching(chain.back(), p)) {
    chain.push_back(p);
    return;
  }
  const std::vector<Point> bridge = LinePath(chain.back(), p);
  chain.insert(chain.end(), bridge.begin() + 1, bridge.end());
}

}  // namespace

Ellipse EllipseOf(int x, int y, uint16_t radius) {
  const int rx = radius;
  return Ellipse{.cx = x, .cy = y, .rx = rx, .ry = rx * kAspectNumerator / kAspectDenominator};
}

AngleSpan ReduceAngles(uint16_t start, uint16_t end) {
  int from = start % 360;
  int to = end == 360 ? 360 : end % 360;
  if (from >= to) std::swap(from, to);
  return {from, to};
}

Point PointAt(const Ellipse& ellipse, int degrees) {
  const double c = TruncatedTrig(std::cos(Radians(degrees)));
  const double s = TruncatedTrig(std::sin(Radians(degrees)));
  return {ellipse.cx + static_cast<int>(std::floor(ellipse.rx * c)),
          ellipse.cy - static_cast<int>(std::floor(ellipse.ry * s))};
}

std::vector<Point> EllipseChain(const Ellipse& ellipse) {
  const std::vector<Point> quarter = QuarterChain(ellipse.rx, ellipse.ry);
  std::vector<Point> chain;
  chain.reserve(4 * quarter.size());
  const auto add = [&](int dx, int dy) {
    const Point p{ellipse.cx + dx, ellipse.cy - dy};
    if (chain.empty() || chain.back() != p) chain.push_back(p);
  };
  // Counter-clockwise on the screen from 3 o'clock, each quarter the mirror image of the first.
  for (auto p = quarter.begin(); p != quarter.end(); ++p) add(p->x, p->y);
  for (auto p = quarter.rbegin(); p != quarter.rend(); ++p) add(-p->x, p->y);
  for (auto p = quarter.begin(); p != quarter.end(); ++p) add(-p->x, -p->y);
  for (auto p = quarter.rbegin(); p != quarter.rend(); ++p) add(p->x, -p->y);
  if (chain.size() > 1 && chain.back() == chain.front()) chain.pop_back();
  return chain;
}

std::vector<Point> ArcChain(const Ellipse& ellipse, AngleSpan span) {
  if (span.start >= span.end) return {};
  std::vector<Point> chain;
  if (ellipse.rx == 0 || ellipse.ry == 0) {
    // A flat ellipse is a line with no directions to tell its pixels apart: the arc follows the
    // formula's points degree by degree, all of which lie on that line.
    for (int degrees = span.start; degrees <= span.end; ++degrees) {
      Extend(chain, PointAt(ellipse, degrees));
    }
    return chain;
  }
  // The chain's pixels whose directions lie between the two angles, as positions [first, last).
  const std::vector<Point> ring = EllipseChain(ellipse);
  const Point from = PointAt(ellipse, span.start);
  const Point to = PointAt(ellipse, span.end);
  size_t first = 0;
  while (first < ring.size() && DirectionOf(ellipse, ring[first]) <= span.start) ++first;
  size_t last = first;
  while (last < ring.size() && DirectionOf(ellipse, ring[last]) < span.end) ++last;
  // An end point of the formula can lie a pixel off the chain, out of touch with the first pixel
  // between the directions: the chain's own pixels just beyond the direction join it, so that
  // every pixel but the two end points stays a nearest one.
  if (first == last || !Touching(from, ring[first])) {
    for (size_t k = first; k-- > 0 && first - k <= kJoinReach;) {
      if (Touching(from, ring[k])) {
        first = k;
        break;
      }
    }
  }
  if (first == last || !Touching(ring[last - 1], to)) {
    for (size_t k = last; k < ring.size() && k - last < kJoinReach; ++k) {
      if (Touching(to, ring[k])) {
        last = k + 1;
        break;
      }
    }
  }
  Extend(chain, from);
  for (size_t i = first; i < last; ++i) Extend(chain, ring[i]);
  Extend(chain, to);
  return chain;
}

}  // namespace murvex
