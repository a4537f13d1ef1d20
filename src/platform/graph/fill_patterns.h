// The fill patterns, anchored to the screen.
#pragma once

#include <cstdint>

namespace murvex {

// The colour the current fill style gives pixel (x, y): the fill colour where the pattern has a
// 1 bit, colour 0 (the background) where it has a 0 bit.
uint8_t FillColorAt(int x, int y);

}  // namespace murvex
