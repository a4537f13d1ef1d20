#include "platform/characters/byte_units.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace murvex::testing {
namespace {

struct UnitsCase {
  uint64_t bytes;
  const char* rounded_up;
  const char* nearest;
};

// The edges of each rule: exact bytes below 1 KiB, one decimal below 10 of a unit, the next unit
// once the rounding reaches 1024, and the largest count there is.
TEST(ReadableBytes, GivesTheLargestUnitWithOneDecimalBelowTen) {
  const UnitsCase cases[] = {
      {0, "0 B", "0 B"},
      {1, "1 B", "1 B"},
      {1023, "1023 B", "1023 B"},
      {1024, "1.0 KiB", "1.0 KiB"},
      {1050, "1.1 KiB", "1.0 KiB"},
      {1536, "1.5 KiB", "1.5 KiB"},
      {10239, "10 KiB", "10 KiB"},
      {10 * 1024 + 1, "11 KiB", "10 KiB"},
      {1048575, "1.0 MiB", "1.0 MiB"},
      {1048576 - 600, "1.0 MiB", "1023 KiB"},
      {1610612736, "1.5 GiB", "1.5 GiB"},  // 1.5 GiB
      {270553174016, "252 GiB", "252 GiB"},
      {uint64_t{1} << 60, "1.0 EiB", "1.0 EiB"},
      {std::numeric_limits<uint64_t>::max(), "16 EiB", "16 EiB"},
  };
  for (const UnitsCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(ReadableBytes(c.bytes, UnitRounding::Up), c.rounded_up);
    EXPECT_EQ(ReadableBytes(c.bytes, UnitRounding::Nearest), c.nearest);
  }
}

}  // namespace
}  // namespace murvex::testing
