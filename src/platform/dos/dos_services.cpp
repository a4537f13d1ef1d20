/*
 * Answers DOS-style requests from the current host; time and date each take their own wall clock
 * reading, so a pair of calls spans two moments.
 */
#include "platform/dos/dos_services.h"

#include "platform/run/run_registry.h"

namespace murvex {

TimeOfDay GetTime() {
  WallClock now = CurrentHost().ReadWallClock();
  return TimeOfDay{now.Hour, now.Minute, now.Second, now.Hundredths};
}

CalendarDate GetDate() {
  WallClock now = CurrentHost().ReadWallClock();
  return CalendarDate{now.Year, now.Month, now.Day, now.DayOfWeek};
}

DiskAnswer GetDiskFreeSpace(uint8_t drive) { return CurrentHost().QueryFreeSpace(drive); }

}  // namespace murvex
