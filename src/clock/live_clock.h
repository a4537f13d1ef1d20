// The clock line under the date, redrawn once a second while the chart is shown.
#pragma once

#include <cstdint>
#include <string>

namespace murvex {

struct ClockState {
  uint16_t LastSecond = 0;
  uint16_t LastMinute = 0;
  uint16_t LastHour = 1;     // on the 12-hour dial
  std::string LastAmPmText;  // the suffix last drawn; empty before the first drawing
};

extern ClockState Clock;

void ResetClockState();
// Reads the time and, when the second has changed, erases the part of the line that changed and
// draws the whole line again.
void UpdateClock();

}  // namespace murvex
