#include "chart/capacity_bars.h"

#include <cstdint>

#include "disk/disk_figures.h"
#include "flow/color_scheme.h"
#include "platform/graph/graph.h"

namespace murvex {

namespace {

constexpr uint16_t kDepth = 20;

// Bar tops and bottoms reach the library as 16-bit coordinates.
int Row(int64_t y) { return static_cast<int16_t>(static_cast<uint16_t>(y & 0xFFFF)); }

}  // namespace

void DrawCapacityBars() {
  const int64_t F = Figures.FreeBarHeight;
  const int64_t U = Figures.UsedBarHeight;
  const ColorScheme& s = Scheme;

  SetFillStyle(s.CapacityPattern, s.CapacityColor);
  Bar3D(20, 20, 70, 220, kDepth, true);
  FloodFill(80, 30, s.DrawColor);  // side face
  FloodFill(50, 15, s.DrawColor);  // top face

  SetFillStyle(s.FreeBarPattern, s.FreeBarColor);
  Bar3D(100, 20, 150, Row(F + 20), kDepth, true);
  // With no free block the stacked bar's top belongs to the used block.
  if (F == 0) SetFillStyle(s.UsedBarPattern, s.UsedBarColor);
  // A free side face needs at least two rows inside; FreePercent above 1 guarantees them.
  if (Figures.FreePercent > 1) FloodFill(155, 17, s.DrawColor);
  FloodFill(140, 15, s.DrawColor);  // the stacked bar's top face

  SetFillStyle(s.UsedBarPattern, s.UsedBarColor);
  Bar3D(100, Row(F + 20), 150, Row(F + U + 20), kDepth, false);
  // With no used block the seed lies in the free side face, which is filled again in its style.
  if (U == 0) SetFillStyle(s.FreeBarPattern, s.FreeBarColor);
  FloodFill(152, 214, s.DrawColor);
}

}  // namespace murvex
