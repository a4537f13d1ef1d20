#include "disk/disk_query.h"
#include "disk/disk_figures.h"
#include "flow/command_line.h"
#include "platform/console/text_console.h"
#include "platform/dos/disk_bytes.h"
#include "platform/dos/dos_services.h"
#include "platform/run/run_registry.h"

namespace murvex {

void QueryDisk() {
  const auto drive = static_cast<uint8_t>(DriveNumber & 0xFF);
  const DiskAnswer size = GetDiskFreeSpace(drive);
  const DiskAnswer space = GetDiskFreeSpace(drive);
  Figures = DiskFigures{};
  if (size.SectorsPerCluster == kRejectedDrive) ReportInvalidDrive();
  Figures.FreeRejected = space.SectorsPerCluster == kRejectedDrive;
  // The same figures as the drive table's; more free than the drive holds (a file system that
  // counts oddly, or one that grew between the two questions) is all of it free, rather than
  // "Free 500%" and negative used bytes.
  const DiskBytes bytes = BytesOfAnswers(size, Figures.FreeRejected ? size : space);
  Figures.TotalBytes = bytes.total;
  Figures.FreeBytes = Figures.FreeRejected ? 0 : bytes.free;
  // A drive of no bytes (pseudo file systems report that) has no shares to show.
  if (Figures.TotalBytes == 0) ReportInvalidDrive();
}

void ReportInvalidDrive() {
  ClrScr();
  TextColor(135);
  GotoXY(20, 10);
  WriteLn("Invalid drive given as parameter");
  Halt(0);
}

}  // namespace murvex
