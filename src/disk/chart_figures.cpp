#include <algorithm>
#include <string>

#include "disk/disk_figures.h"

namespace murvex {

DiskFigures Figures;

namespace {

// Shares are computed in double precision and truncated toward zero. Where the ratio is exactly a
// whole number of degrees or a half per cent, double precision gives the exact result (a disk one
// third used: 120 degrees) rather than the one-lower result of a 40-bit real type.
int64_t TruncatedShare(int64_t part, int64_t whole, double scale, double offset) {
  return static_cast<int64_t>(static_cast<double>(part) / static_cast<double>(whole) * scale +
                              offset);
}

}  // namespace

void ComputeChartFigures() {
  DiskFigures& f = Figures;
  f.UsedBytes = f.TotalBytes - f.FreeBytes;
  // Below 200 bytes the scale would be 0; one byte a pixel keeps the bars defined.
  f.BarScale = std::max<int64_t>(f.TotalBytes / 200, 1);
  // Drives below 40,000 bytes could stack higher than the 200-pixel capacity bar; from 40,000 bytes
  // on, the heights add up to 199 or 200 and the cut changes nothing.
  f.FreeBarHeight = std::min<int64_t>(f.FreeBytes / f.BarScale, 200);
  f.UsedBarHeight = std::clamp<int64_t>(f.UsedBytes / f.BarScale, 0, 200 - f.FreeBarHeight);
  f.FreePercent = TruncatedShare(f.FreeBytes, f.TotalBytes, 100, 0.5);
  f.UsedDegrees = TruncatedShare(f.UsedBytes, f.TotalBytes, 360, 0);
  f.UsedPercent = TruncatedShare(f.UsedBytes, f.TotalBytes, 100, 0.5);
  f.TotalDigits = std::to_string(f.TotalBytes);
  f.FreeDigits = std::to_string(f.FreeBytes);
  f.UsedDigits = std::to_string(f.UsedBytes);
  f.FreePercentDigits = std::to_string(f.FreePercent);
  f.UsedPercentDigits = std::to_string(f.UsedPercent);
}

}  // namespace murvex
