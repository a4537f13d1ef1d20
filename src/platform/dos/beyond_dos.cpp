#include "platform/dos/beyond_dos.h"

#include "platform/run/run_registry.h"

namespace murvex {

uint64_t MonotonicMilliseconds() { return CurrentHost().MonotonicMs(); }

bool WatchRequested() { return CurrentRuntime().watch; }

bool WatchDiskFreeSpace(uint8_t drive) { return CurrentHost().WatchDrive(drive); }

void AskWatchedDisk() { CurrentHost().AskWatchedDrive(); }

WatchedDriveAnswer TakeWatchedDiskAnswer() { return CurrentHost().TakeWatchedDriveAnswer(); }

}  // namespace murvex
