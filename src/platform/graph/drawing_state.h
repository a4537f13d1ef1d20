// The drawing state: what colour lines and text take and how areas are filled.
#pragma once

#include <cstdint>

#include "platform/graph/graph.h"

namespace murvex {

struct DrawingState {
  uint8_t color = White;             // lines, arcs, outlines and text
  uint8_t fill_pattern = SolidFill;  // Bar, Bar3D's front, PieSlice's inside, FloodFill
  uint8_t fill_color = White;
};
extern DrawingState Drawing;

// As GraphDefaults leaves it.
void ResetDrawingState();

}  // namespace murvex
