// The host's clocks: the wall clock the DOS date and time services report, and a monotonic one
// for timeouts.
#pragma once

#include <cstdint>

namespace murvex {

// One reading of the local wall clock, as the DOS date and time services would report it.
struct WallClock {
  uint16_t Year = 1980;
  uint16_t Month = 1;      // 1 to 12
  uint16_t Day = 1;        // 1 to 31
  uint16_t DayOfWeek = 2;  // 0 = Sunday
  uint16_t Hour = 0;       // 0 to 23
  uint16_t Minute = 0;
  uint16_t Second = 0;
  uint16_t Hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual WallClock ReadWallClock() = 0;
  // A monotonic clock for timeouts (the key decoder's lone-Esc timer), in milliseconds.
  virtual uint64_t MonotonicMs() const = 0;
};

}  // namespace murvex
