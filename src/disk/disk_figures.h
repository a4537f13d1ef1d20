// The drive's size and free space, and every number and text the chart is drawn from: the
// figures' state, which the disk query fills in and the chart figures complete.
//
// Counts are unsigned 64-bit: today's drives are far beyond the 2 GiB that 32-bit counts can hold.
// Beyond 64 bits they follow BytesOfAnswers, as the drive table does.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/dos_services.h"

namespace murvex {

struct DiskFigures {
  uint64_t TotalBytes = 0;
  uint64_t FreeBytes = 0;
  // The free-space question was rejected after the size question was answered: the free count
  // reads -1, as the service's -1 does, FreeBytes is 0 and UsedBytes one more than the total
  // (where that fits).
  bool FreeRejected = false;
  uint64_t UsedBytes = 0;
  uint64_t BarScale = 0;  // bytes per pixel of bar height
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

// The figures of the run: the drive's counts once QueryDisk has asked, the rest once
// ComputeChartFigures has worked them out.
extern DiskFigures Figures;

}  // namespace murvex
