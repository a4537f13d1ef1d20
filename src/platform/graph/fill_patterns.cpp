#include "platform/graph/fill_patterns.h"

#include <algorithm>
#include <array>

#include "platform/graph/drawing_state.h"
#include "platform/graph/graph.h"
#include "platform/graph/surface_writes.h"
#include "platform/screen/surface.h"

namespace murvex {

namespace {

// Eight rows, top first; bit 7 is the leftmost pixel.
using PatternRows = std::array<uint8_t, 8>;

constexpr PatternRows kEmpty = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr PatternRows kSolid = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr PatternRows kLine = {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};
constexpr PatternRows kSlash = {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70};
constexpr PatternRows kBkSlash = {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1};
constexpr PatternRows kXHatch = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
constexpr PatternRows kCloseDot = {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00};

// A pattern number the library does not have fills solid, so an area is never left unfilled.
const PatternRows& Pattern(uint8_t number) {
  switch (number) {
    case EmptyFill:
      return kEmpty;
    case LineFill:
      return kLine;
    case SlashFill:
      return kSlash;
    case BkSlashFill:
      return kBkSlash;
    case XHatchFill:
      return kXHatch;
    case CloseDotFill:
      return kCloseDot;
    default:
      return kSolid;
  }
}

// Non-negative remainder, so that the anchoring holds left of and above the screen too.
int Mod8(int value) { return ((value % 8) + 8) % 8; }

}  // namespace

void FillSpan(int y, int left, int right) {
  left = std::max(left, 0);
  right = std::min(right, kScreenWidth - 1);
  if (left > right) return;
  const uint8_t row = Pattern(Drawing.fill_pattern)[static_cast<size_t>(Mod8(y))];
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
