// The services the program calls that DOS did not have: a clock that only runs forward, the name
// of a drive for the window's title, and following a drive while the chart is shown (--watch).
#pragma once

#include <cstdint>
#include <string>

#include "platform/seams/host.h"

namespace murvex {

// Milliseconds of a clock that only runs forward, whatever the time of day does (a clock set
// back, a change to summer time).
uint64_t MonotonicMilliseconds();

// The drive as the drive table names it, for the window's title: "C: /" for a letter and its
// folder, the folder alone for the current drive (control characters escaped).
std::string DriveName(uint8_t drive);

// True when the run was asked to follow its drive.
bool WatchRequested();
// Starts the asker for `drive` (as GetDiskFreeSpace numbers it); false when it cannot start.
bool WatchDiskFreeSpace(uint8_t drive);
// Asks the watched drive again, without waiting for the answer.
void AskWatchedDisk();
// The answer that has come since, if any.
WatchedDriveAnswer TakeWatchedDiskAnswer();

}  // namespace murvex
