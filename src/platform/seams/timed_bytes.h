// Terminal input as it arrived: the bytes and when they came, for a reader that takes them later.
#pragma once

#include <cstdint>
#include <string>

namespace murvex {

struct TimedBytes {
  std::string bytes;
  uint64_t at_ms = 0;  // monotonic milliseconds
  bool operator==(const TimedBytes&) const = default;
};

}  // namespace murvex
