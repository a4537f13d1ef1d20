/*
 * Forwards the clock and drive-watching calls to the run's current host, while the watch flag and
 * the drive's name start from the runtime's own state.
 */
#include "platform/dos/beyond_dos.h"

#include "platform/characters/printable.h"
#include "platform/run/run_registry.h"

namespace murvex {

uint64_t MonotonicMilliseconds() { return CurrentHost().MonotonicMs(); }

std::string DriveName(uint8_t drive) {
  // The chart drawn outside a run (the icon, at build time) is of no drive.
  Host* host = CurrentRuntime().host;
  if (host == nullptr) return {};
  const std::string path = Printable(host->DrivePath(drive));
  // Only 1 to 5 carry a letter: 4 gives "D:", then a blank and the path unless that is empty.
  if (drive == 0 || drive > 5) return path;
  const std::string letter = std::string(1, static_cast<char>('A' + drive - 1)) + ":";
  return path.empty() ? letter : letter + " " + path;
}

bool WatchRequested() { return CurrentRuntime().watch; }

bool WatchDiskFreeSpace(uint8_t drive) { return CurrentHost().WatchDrive(drive); }

void AskWatchedDisk() { CurrentHost().AskWatchedDrive(); }

WatchedDriveAnswer TakeWatchedDiskAnswer() { return CurrentHost().TakeWatchedDriveAnswer(); }

}  // namespace murvex
