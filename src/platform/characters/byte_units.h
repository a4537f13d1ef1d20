// Byte counts as people read them at a glance: in powers of 1024 (KiB, MiB, ... EiB), with one
// decimal below 10 of a unit, as disk tools print sizes.
#pragma once

#include <cstdint>
#include <string>

namespace murvex {

enum class UnitRounding {
  Up,       // never less than the count: a size, as disk tools round it
  Nearest,  // a measured rate
};

// "0 B", "1023 B", "1.0 KiB", "1.5 GiB", "252 GiB", "16 EiB": the count in the largest unit
// in which it is at least 1, one decimal when that shows less than 10, the unit after when the
// rounding reaches 1024.
std::string ReadableBytes(uint64_t bytes, UnitRounding rounding = UnitRounding::Up);

// What the units are, for a header: the table says which powers it counts in.
inline constexpr char kBinaryUnitsNote[] = "(1 KiB = 1024 bytes)";

}  // namespace murvex
