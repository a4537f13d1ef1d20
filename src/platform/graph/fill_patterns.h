// The fill patterns, anchored to the screen.
#pragma once

#include <cstdint>

namespace murvex {

// Paints the pixels from (left, y) to (right, y) in the current fill style: pixel (x, y) takes the
// fill colour where bit 7 - (x mod 8) of pattern row (y mod 8) is 1, colour 0 (the background)
// where it is 0. Pixels off the screen are cut off.
void FillSpan(int y, int left, int right);

}  // namespace murvex
