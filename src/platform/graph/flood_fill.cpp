#include <algorithm>
#include <array>
#include <vector>

#include "platform/graph/coordinates.h"
#include "platform/graph/fill_patterns.h"
#include "platform/graph/graph.h"

namespace murvex {

namespace {

// One row's run of region pixels, from `left` to `right` inclusive.
struct Span {
  int y, left, right;
};

// The visited map of every fill, one for the process and zero from the start: a fresh map for
// each fill, or one zeroed when made, would fault in a screen's worth of memory; this one faults in
// only the pages a fill visits. A fill leaves it clear.
std::array<uint8_t, kScreenWidth * kScreenHeight> VisitedMap{};

// The region is found in full before anything is painted, so the fill's own pixels never bound
// it, even when they have the border colour. Scanline search over a visited map: each pixel is
// looked at a bounded number of times.
class RegionFinder {
 public:
  RegionFinder(const Surface& screen, uint8_t border)
      : screen_(screen), border_(border), visited_(VisitedMap) {}
  // Only the region's own pixels were visited: clearing them leaves the map clear.
  ~RegionFinder() {
    for (const Span& span : spans_) {
      std::fill(visited_.begin() + Index(span.left, span.y),
                visited_.begin() + Index(span.right, span.y) + 1, 0);
    }
  }
  RegionFinder(const RegionFinder&) = delete;
  RegionFinder& operator=(const RegionFinder&) = delete;

  const std::vector<Span>& From(int x, int y) {
    std::vector<Span>& spans = spans_;
    std::vector<Point> seeds{{x, y}};
    while (!seeds.empty()) {
      const Point seed = seeds.back();
      seeds.pop_back();
      if (!Open(seed.x, seed.y)) continue;
      int left = seed.x;
      int right = seed.x;
      while (Open(left - 1, seed.y)) --left;
      while (Open(right + 1, seed.y)) ++right;
      for (int i = left; i <= right; ++i) Visit(i, seed.y);
      spans.push_back({seed.y, left, right});
      SeedRow(seed.y - 1, left, right, seeds);
      SeedRow(seed.y + 1, left, right, seeds);
    }
    return spans;
  }

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * kScreenWidth + x; }
  bool Open(int x, int y) const {
    return OnScreen(x, y) && !visited_[Index(x, y)] && screen_.At(x, y) != border_;
  }
  void Visit(int x, int y) { visited_[Index(x, y)] = 1; }

  // One seed for each run of open pixels of row y between left and right.
  void SeedRow(int y, int left, int right, std::vector<Point>& seeds) const {
    bool in_run = false;
    for (int x = left; x <= right; ++x) {
      const bool open = Open(x, y);
      if (open && !in_run) seeds.push_back({x, y});
      in_run = open;
    }
  }

  const Surface& screen_;
  uint8_t border_;
  std::array<uint8_t, kScreenWidth * kScreenHeight>& visited_;  // bytes: faster than packed bits
  std::vector<Span> spans_;
};

}  // namespace

void FloodFill(int x, int y, uint16_t border) {
  x = Coord16(x);
  y = Coord16(y);
  const auto border_color = static_cast<uint8_t>(border & 15U);
  if (!GraphicsScreenOpen() || !OnScreen(x, y)) return;
  if (CurrentSurface().At(x, y) == border_color) return;

  RegionFinder region(CurrentSurface(), border_color);
  for (const Span& span : region.From(x, y)) FillSpan(span.y, span.left, span.right);
}

}  // namespace murvex
