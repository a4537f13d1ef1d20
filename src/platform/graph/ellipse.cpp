#include "platform/graph/ellipse.h"

#include <algorithm>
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
// Samples of the ideal ellipse lie at most this many pixels apart, so no pixel is skipped.
constexpr double kSampleSpacing = 0.5;

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

double TruncatedTrig(double value) { return std::trunc(value * kTrigUnit) / kTrigUnit; }

bool Touching(Point a, Point b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; }

// Builds a thin chain: a pixel that the next one touches diagonally past is dropped, so the arc
// is one pixel wide and has no spurs where the rule's end points meet the rounded ideal curve.
class ChainBuilder {
 public:
  void Add(Point p) {
    if (chain_.empty()) {
      chain_.push_back(p);
      return;
    }
    if (!Touching(chain_.back(), p)) {
      // Bridges a gap (only possible right next to the end points) by the line rule.
      const std::vector<Point> bridge = LinePath(chain_.back(), p);
      for (size_t i = 1; i < bridge.size(); ++i) AddTouching(bridge[i]);
      return;
    }
    AddTouching(p);
  }

  std::vector<Point> Take() { return std::move(chain_); }

 private:
  void AddTouching(Point p) {
    while (chain_.size() >= 2 && Touching(chain_[chain_.size() - 2], p)) chain_.pop_back();
    if (chain_.back() != p) chain_.push_back(p);
  }

  std::vector<Point> chain_;
};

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

std::vector<Point> ArcChain(const Ellipse& ellipse, AngleSpan span) {
  if (span.start >= span.end) return {};
  const double from = Radians(span.start);
  const double to = Radians(span.end);
  const double largest_radius = std::max({ellipse.rx, ellipse.ry, 1});
  const auto samples = static_cast<int>(std::ceil((to - from) * largest_radius / kSampleSpacing));

  ChainBuilder chain;
  chain.Add(PointAt(ellipse, span.start));
  for (int i = 1; i < samples; ++i) {
    const double t = from + (to - from) * i / samples;
    chain.Add({ellipse.cx + static_cast<int>(std::lround(ellipse.rx * std::cos(t))),
               ellipse.cy - static_cast<int>(std::lround(ellipse.ry * std::sin(t)))});
  }
  chain.Add(PointAt(ellipse, span.end));
  return chain.Take();
}

}  // namespace murvex
