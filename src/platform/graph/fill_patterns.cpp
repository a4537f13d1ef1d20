#include "platform/graph/fill_patterns.h"

#include <algorithm>
#include <array>

#include "platform/graph/drawing_state.h"
#include "platform/graph/graph.h"
#include "platform/graph/surface_writes.h"
#include "platform/screen/fill_pattern_rows.h"
#include "platform/screen/surface.h"

namespace murvex {

namespace {

// Non-negative remainder, so that the anchoring holds left of and above the screen too.
int Mod8(int value) { return ((value % 8) + 8) % 8; }

}  // namespace

void FillSpan(int y, int left, int right) {
  left = std::max(left, 0);
  right = std::min(right, kScreenWidth - 1);
  if (left > right) return;
  MarkFillPattern(Drawing.fill_pattern);
  const uint8_t row = PatternOf(Drawing.fill_pattern)[static_cast<size_t>(Mod8(y))];
  // The row's eight colours, from the left edge of the span on; then repeated along it.
  std::array<uint8_t, 8> cycle{};
  for (int i = 0; i < 8; ++i) {
    const bool set = (row >> (7 - Mod8(left + i))) & 1;
    cycle[static_cast<size_t>(i)] = set ? Drawing.fill_color : uint8_t{0};
  }
  // Doubling what is laid down already: a few block copies for a whole row.
  std::array<uint8_t, kScreenWidth> colors;
  const auto count = static_cast<size_t>(right - left + 1);
  std::copy_n(cycle.begin(), std::min(cycle.size(), count), colors.begin());
  for (size_t laid = cycle.size(); laid < count; laid *= 2) {
    std::copy_n(colors.begin(), std::min(laid, count - laid),
                colors.begin() + static_cast<long>(laid));
  }
  PutRow(y, left, right, colors.data());
}

}  // namespace murvex
