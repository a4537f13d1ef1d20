// Screen coordinates as the drawing operations take them.
#pragma once

#include <cstdint>

#include "platform/screen/surface.h"

namespace murvex {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

// Coordinates are signed 16-bit numbers: a value outside that range wraps as it would on the PC,
// which also bounds the work of any one operation.
inline int Coord16(int value) { return static_cast<int16_t>(value); }

inline bool OnScreen(int x, int y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

}  // namespace murvex
