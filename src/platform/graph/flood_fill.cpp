#include <string.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/graph/coordinates.h"
#include "platform/graph/current_surface.h"
#include "platform/graph/fill_patterns.h"
#include "platform/graph/graph.h"
#include "platform/graph/surface_writes.h"

namespace murvex {

namespace {

// One row's run of region pixels, from `left` to `right` inclusive.
struct Span {
  int y, left, right;
};

// The visited map of every fill, a bit a pixel, one for the process and zero from the start: a
// fresh map for each fill, or one zeroed when made, would fault in memory in every fill; this one
// faults in only the pages a fill visits, an eighth of what a byte a pixel would. A fill leaves
// it clear.
using VisitedBits = std::array<uint64_t, (kScreenWidth * kScreenHeight + 63) / 64>;
VisitedBits VisitedMap{};

// The region is found in full before anything is painted, so the fill's own pixels never bound
// it, even when they have the border colour. Scanline search by runs: a run is a row's stretch of
// pixels between border pixels, and the region is made of whole runs. So a run is either visited
// all through or not at all, and looking at its first pixel tells which; each pixel is looked at a
// bounded number of times.
class RegionFinder {
 public:
  RegionFinder(const Surface& screen, uint8_t border)
      : screen_(screen), border_(border), visited_(VisitedMap) {}
  // Only the region's own pixels were visited: clearing them leaves the map clear.
  ~RegionFinder() {
    for (const Span& span : spans_) Mark(span, false);
  }
  RegionFinder(const RegionFinder&) = delete;
  RegionFinder& operator=(const RegionFinder&) = delete;

  // From a pixel on the screen that does not have the border colour.
  const std::vector<Span>& From(int x, int y) {
    std::vector<Span>& spans = spans_;
    std::vector<Point> seeds{{x, y}};
    while (!seeds.empty()) {
      const Point seed = seeds.back();
      seeds.pop_back();
      if (Visited(seed.x, seed.y)) continue;
      const uint8_t* row = Row(seed.y);
      const auto* before = static_cast<const uint8_t*>(memrchr(row, border_, seed.x));
      const int left = before == nullptr ? 0 : static_cast<int>(before - row) + 1;
      const int right = BorderFrom(row, seed.x, kScreenWidth - 1) - 1;
      const Span span{seed.y, left, right};
      Mark(span, true);
      spans.push_back(span);
      SeedRow(seed.y - 1, left, right, seeds);
      SeedRow(seed.y + 1, left, right, seeds);
    }
    return spans;
  }

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * kScreenWidth + x; }
  const uint8_t* Row(int y) const { return screen_.pixels.data() + Index(0, y); }
  // The first pixel of the border colour from `from` to `last`, or last + 1.
  int BorderFrom(const uint8_t* row, int from, int last) const {
    const auto* hit = static_cast<const uint8_t*>(
        memchr(row + from, border_, static_cast<size_t>(last - from + 1)));
    return hit == nullptr ? last + 1 : static_cast<int>(hit - row);
  }
  bool Visited(int x, int y) const {
    const size_t index = Index(x, y);
    return (visited_[index / 64] >> (index % 64) & 1U) != 0;
  }
  // Sets or clears a span's bits a word at a time.
  void Mark(const Span& span, bool visited) {
    const size_t first = Index(span.left, span.y);
    const size_t last = Index(span.right, span.y);
    for (size_t word = first / 64; word <= last / 64; ++word) {
      uint64_t mask = ~uint64_t{0};
      if (word == first / 64) mask &= ~uint64_t{0} << (first % 64);
      if (word == last / 64) mask &= ~uint64_t{0} >> (63 - last % 64);
      if (visited) {
        visited_[word] |= mask;
      } else {
        visited_[word] &= ~mask;
      }
    }
  }

  // One seed for each run of row y that reaches between left and right (both on the screen) and
  // has not been visited.
  void SeedRow(int y, int left, int right, std::vector<Point>& seeds) const {
    if (y < 0 || y >= kScreenHeight) return;
    const uint8_t* row = Row(y);
    int x = left;
    while (x <= right) {
      if (row[x] == border_) {
        ++x;
        continue;
      }
      if (!Visited(x, y)) seeds.push_back({x, y});
      x = BorderFrom(row, x, right);
    }
  }

  const Surface& screen_;
  uint8_t border_;
  VisitedBits& visited_;
  std::vector<Span> spans_;
};

}  // namespace

void FloodFill(int x, int y, uint16_t border) {
  x = Coord16(x);
  y = Coord16(y);
  const auto border_color = static_cast<uint8_t>(border & 15U);
  if (!PixelsDrawn() || !OnScreen(x, y)) return;
  if (CurrentSurface().At(x, y) == border_color) return;

  RegionFinder region(CurrentSurface(), border_color);
  for (const Span& span : region.From(x, y)) FillSpan(span.y, span.left, span.right);
}

}  // namespace murvex
