/*
 * Passes each call on to the current host, or reads the run's watch flag, and keeps no state of
 * its own.
 */
#include "platform/dos/dos_services.h"

#include "platform/run/run_registry.h"

namespace murvex {

TimeOfDay GetTime() {
  // One reading fills all four fields; separate readings could straddle a carry and turn 10:59
  // into 10:00.
  WallClock now = CurrentHost().ReadWallClock();
  return TimeOfDay{now.Hour, now.Minute, now.Second, now.Hundredths};
}

uint64_t MonotonicMilliseconds() { return CurrentHost().MonotonicMs(); }

CalendarDate GetDate() {
  WallClock now = CurrentHost().ReadWallClock();
  return CalendarDate{now.Year, now.Month, now.Day, now.DayOfWeek};
}

DiskAnswer GetDiskFreeSpace(uint8_t drive) { return CurrentHost().QueryFreeSpace(drive); }

bool WatchRequested() { return CurrentRuntime().watch; }

bool WatchDiskFreeSpace(uint8_t drive) { return CurrentHost().WatchDrive(drive); }

void AskWatchedDisk() { CurrentHost().AskWatchedDrive(); }

WatchedDriveAnswer TakeWatchedDiskAnswer() { return CurrentHost().TakeWatchedDriveAnswer(); }

}  // namespace murvex
