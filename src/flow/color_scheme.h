// The colours and fill patterns of the chart and of the exit report.
#pragma once

#include <cstdint>

namespace murvex {

struct ColorScheme {
  uint8_t CapacityColor = 0;
  uint8_t FreeBarColor = 0;
  uint8_t UsedBarColor = 0;
  uint8_t UsedPieColor = 0;
  uint8_t FreePieColor = 0;
  uint8_t BackgroundColor = 0;
  uint8_t DrawColor = 0;
  uint8_t CapacityPattern = 0;
  uint8_t FreeBarPattern = 0;
  uint8_t UsedBarPattern = 0;
  uint8_t UsedPiePattern = 0;
  uint8_t FreePiePattern = 0;
  bool operator==(const ColorScheme&) const = default;
};

extern const ColorScheme StandardScheme;
extern const ColorScheme MonoScheme;

// The scheme of the run; installed whole, read by every drawing module.
extern ColorScheme Scheme;

void InstallScheme(const ColorScheme& scheme);

}  // namespace murvex
