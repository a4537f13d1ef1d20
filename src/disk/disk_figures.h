// The drive's size and free space, and every number and text the chart is drawn from.
//
// Counts are 64-bit: today's drives are far beyond the 2 GiB that 32-bit counts can hold.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/dos_services.h"

namespace murvex {

struct DiskFigures {
  int64_t TotalBytes = 0;  // -1 when the drive was rejected
  int64_t FreeBytes = 0;   // -1 when the drive was rejected
  int64_t UsedBytes = 0;
  int64_t BarScale = 0;  // bytes per pixel of bar height
  int64_t FreeBarHeight = 0;
  int64_t UsedBarHeight = 0;
  int64_t UsedDegrees = 0;  // truncated
  int64_t FreePercent = 0;  // rounded to the nearest
  int64_t UsedPercent = 0;  // rounded to the nearest
  std::string TotalDigits;
  std::string FreeDigits;
  std::string UsedDigits;
  std::string FreePercentDigits;
  std::string UsedPercentDigits;
};

// The figures of the run; complete after ComputeChartFigures.
extern DiskFigures Figures;

// Asks for the size and free space of DriveNumber; ends the program for a rejected drive.
void QueryDisk();
// Needs TotalBytes of at least 1 and FreeBytes from -1 to TotalBytes, as QueryDisk leaves them;
// every figure then stays in range: heights within the bar, shares within the whole.
void ComputeChartFigures();
// Sectors per cluster x `clusters` x bytes per sector, or -1 for a rejected drive.
int64_t AnswerBytes(const DiskAnswer& answer, uint64_t clusters);
// Ends the program with the invalid-drive message, exit code 0.
[[noreturn]] void ReportInvalidDrive();

}  // namespace murvex
