/*
 * Turns a byte count into short text in whole-number arithmetic, trying units from KiB upward
 * until the rounded figure fits.
 */
#include "platform/characters/byte_units.h"

namespace murvex {

namespace {

// Counts times ten go beyond 64 bits near 2^64.
__extension__ using Wide = unsigned __int128;

constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
// Index of the last name in kUnits, past which the loop must not step.
constexpr int kLargestUnit = 6;

Wide Divide(Wide count, Wide divisor, UnitRounding rounding) {
  if (rounding == UnitRounding::Up) return (count + divisor - 1) / divisor;
  return (count + divisor / 2) / divisor;
}

std::string Digits(Wide value) { return std::to_string(static_cast<uint64_t>(value)); }

}  // namespace

std::string ReadableBytes(uint64_t bytes, UnitRounding rounding) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  Wide divisor = 1024;
  for (int unit = 1;; ++unit, divisor *= 1024) {
    const Wide tenths = Divide(Wide{bytes} * 10, divisor, rounding);
    if (tenths < 100) {
      return Digits(tenths / 10) + "." + Digits(tenths % 10) + " " + kUnits[unit];
    }
    const Wide whole = Divide(bytes, divisor, rounding);
    // Tested after rounding: 1048575 bytes rounded up make 1024 KiB, so the next pass gives 1.0
    // MiB.
    if (whole < 1024 || unit == kLargestUnit) return Digits(whole) + " " + kUnits[unit];
  }
}

}  // namespace murvex
