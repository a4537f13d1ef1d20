#include <algorithm>
#include <limits>

#include "disk/disk_figures.h"
#include "flow/command_line.h"
#include "platform/console/text_console.h"
#include "platform/dos/dos_services.h"
#include "platform/run/run_registry.h"

namespace murvex {

// A product beyond the 64-bit range (no real file system reports one) stays at the largest count.
int64_t AnswerBytes(const DiskAnswer& answer, uint64_t clusters) {
  if (answer.SectorsPerCluster == kRejectedDrive) return -1;
  constexpr uint64_t kLargest = std::numeric_limits<int64_t>::max();
  uint64_t bytes = 0;
  if (__builtin_mul_overflow(answer.SectorsPerCluster, clusters, &bytes) ||
      __builtin_mul_overflow(bytes, answer.BytesPerSector, &bytes) || bytes > kLargest) {
    return static_cast<int64_t>(kLargest);
  }
  return static_cast<int64_t>(bytes);
}

void QueryDisk() {
  const auto drive = static_cast<uint8_t>(DriveNumber & 0xFF);
  const DiskAnswer size = GetDiskFreeSpace(drive);
  Figures.TotalBytes = AnswerBytes(size, size.TotalClusters);
  const DiskAnswer space = GetDiskFreeSpace(drive);
  // More free than the drive holds (a file system that counts oddly, or one that grew between the
  // two questions) is taken as all of it free, rather than "Free 500%" and negative used bytes.
  Figures.FreeBytes = std::min(AnswerBytes(space, space.FreeClusters), Figures.TotalBytes);
  // A drive of no bytes (pseudo file systems report that) has no shares to show.
  if (Figures.TotalBytes == -1 || Figures.TotalBytes == 0) ReportInvalidDrive();
}

void ReportInvalidDrive() {
  ClrScr();
  TextColor(135);
  GotoXY(20, 10);
  WriteLn("Invalid drive given as parameter");
  Halt(0);
}

}  // namespace murvex
