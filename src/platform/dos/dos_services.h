// The date, time and free-space services the program calls, in the shape that DOS gave them.
#pragma once

#include <cstdint>
#include <string>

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
// Not a DOS service: milliseconds of a clock that only runs forward, whatever the time of day
// does (a clock set back, a change to summer time).
uint64_t MonotonicMilliseconds();
CalendarDate GetDate();
// INT 21h function 36h. drive: 0 = current, 1 = A, ... SectorsPerCluster == kRejectedDrive when
// the drive cannot be read.
DiskAnswer GetDiskFreeSpace(uint8_t drive);

// Not a DOS service: the drive as the drive table names it, for the window's title: "C: /" for a
// letter and its folder, the folder alone for the current drive (control characters escaped).
std::string DriveName(uint8_t drive);

// Not DOS services: following a drive while the chart is shown (--watch).
// True when the run was asked to follow its drive.
bool WatchRequested();
// Starts the asker for `drive` (as GetDiskFreeSpace numbers it); false when it cannot start.
bool WatchDiskFreeSpace(uint8_t drive);
// Asks the watched drive again, without waiting for the answer.
void AskWatchedDisk();
// The answer that has come since, if any.
WatchedDriveAnswer TakeWatchedDiskAnswer();

}  // namespace murvex
