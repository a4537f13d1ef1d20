// The date, time and free-space services the program calls, in the shape that DOS gave them.
#pragma once

#include <cstdint>

#include "platform/seams/host.h"

namespace murvex {

// INT 21h function 2Ch: the time of day.
struct TimeOfDay {
  uint16_t Hour = 0;  // 0 to 23
  uint16_t Minute = 0;
  uint16_t Second = 0;
  uint16_t Hundredths = 0;
};

// INT 21h function 2Ah: the date.
struct CalendarDate {
  uint16_t Year = 0;
  uint16_t Month = 0;      // 1 to 12
  uint16_t Day = 0;        // 1 to 31
  uint16_t DayOfWeek = 0;  // 0 = Sunday
};

TimeOfDay GetTime();
CalendarDate GetDate();
// INT 21h function 36h. drive: 0 = current, 1 = A, ... SectorsPerCluster == kRejectedDrive when
// the drive cannot be read.
DiskAnswer GetDiskFreeSpace(uint8_t drive);

}  // namespace murvex
