#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "disk/chart_figures.h"
#include "disk/disk_figures.h"

namespace murvex {

DiskFigures Figures;

namespace {

constexpr uint64_t kBarPixels = 200;
// From this size on, whole bytes per pixel stack the two blocks to 199 or 200 pixels.
constexpr uint64_t kSmallestScaledDrive = 40000;

// Shares are computed in double precision and truncated toward zero. Where the ratio is exactly a
// whole number of degrees or a half per cent, double precision gives the exact result (a disk one
// third used: 120 degrees) rather than the one-lower result of a 40-bit real type. A used count
// one above the whole (the free count's -1) would give a share above all of it: the result stays
// within 0 and `scale`.
int64_t TruncatedShare(uint64_t part, uint64_t whole, double scale, double offset) {
  const double share = static_cast<double>(part) / static_cast<double>(whole) * scale + offset;
  return static_cast<int64_t>(std::clamp(share, 0.0, scale));
}

// The height of `part` bytes on the bar, not yet cut to it.
uint64_t BarHeight(uint64_t part, uint64_t total, uint64_t scale) {
  if (total >= kSmallestScaledDrive) return part / scale;
  // On a smaller drive whole bytes per pixel no longer fill the bar (a 1-byte drive would stack
  // one pixel, leaving the fills' seeds outside the faces): the heights are the shares of the
  // 200 pixels. The product stays far inside 64 bits.
  return part * kBarPixels / total;
}

}  // namespace

void ComputeChartFigures() {
  DiskFigures& f = Figures;
  // A free count of -1 makes the used count the total less -1; on a drive of 2^64 - 1 bytes it
  // stays there.
  f.UsedBytes = f.TotalBytes - f.FreeBytes;
  if (f.FreeRejected && f.UsedBytes != std::numeric_limits<uint64_t>::max()) ++f.UsedBytes;
  // Below 200 bytes the scale would be 0; one byte a pixel keeps it defined.
  f.BarScale = std::max<uint64_t>(f.TotalBytes / kBarPixels, 1);
  // Cut to the capacity bar: a free count of -1 has no height, and its used count one byte more
  // than the drive.
  const uint64_t free_height =
      f.FreeRejected ? 0 : std::min(BarHeight(f.FreeBytes, f.TotalBytes, f.BarScale), kBarPixels);
  const uint64_t used_height =
      std::min(BarHeight(f.UsedBytes, f.TotalBytes, f.BarScale), kBarPixels - free_height);
  f.FreeBarHeight = static_cast<int64_t>(free_height);
  f.UsedBarHeight = static_cast<int64_t>(used_height);
  f.FreePercent = TruncatedShare(f.FreeBytes, f.TotalBytes, 100, 0.5);
  f.UsedDegrees = TruncatedShare(f.UsedBytes, f.TotalBytes, 360, 0);
  f.UsedPercent = TruncatedShare(f.UsedBytes, f.TotalBytes, 100, 0.5);
  f.TotalDigits = std::to_string(f.TotalBytes);
  f.FreeDigits = f.FreeRejected ? "-1" : std::to_string(f.FreeBytes);
  f.UsedDigits = std::to_string(f.UsedBytes);
  f.FreePercentDigits = std::to_string(f.FreePercent);
  f.UsedPercentDigits = std::to_string(f.UsedPercent);
}

}  // namespace murvex
