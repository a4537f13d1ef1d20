// The byte counts of a drive from the free-space service's answers: the one reading of them that
// the chart, the drive table and the JSON listing all show.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/seams/host.h"

namespace murvex {

struct DiskBytes {
  uint64_t total = 0;
  uint64_t free = 0;
  uint64_t used = 0;  // total - free
};

namespace disk_bytes_detail {

__extension__ typedef unsigned __int128 Wide;

// An exact count of up to 192 bits: what three 64-bit factors can make.
struct Count192 {
  Wide low = 0;       // the lower 128 bits
  uint64_t high = 0;  // the upper 64

  bool FitsIn64() const { return high == 0 && (low >> 64) == 0; }
  bool operator<=(const Count192& other) const {
    return high != other.high ? high < other.high : low <= other.low;
  }
  // The count shifted right by `bits` (0 to 191), cut to 128 bits.
  Wide Shifted(int bits) const {
    if (bits == 0) return low;
    if (bits < 128) return (low >> bits) | (static_cast<Wide>(high) << (128 - bits));
    return static_cast<Wide>(high) >> (bits - 128);
  }
  int BitLength() const {
    if (high != 0) return 192 - __builtin_clzll(high);
    const auto upper = static_cast<uint64_t>(low >> 64);
    if (upper != 0) return 128 - __builtin_clzll(upper);
    const auto lower = static_cast<uint64_t>(low);
    return lower == 0 ? 0 : 64 - __builtin_clzll(lower);
  }
};

// a x b x c, exactly.
inline Count192 Product(uint64_t a, uint64_t b, uint64_t c) {
  const Wide ab = static_cast<Wide>(a) * b;
  const Wide low_part = static_cast<Wide>(static_cast<uint64_t>(ab)) * c;         // < 2^128
  const Wide high_part = static_cast<Wide>(static_cast<uint64_t>(ab >> 64)) * c;  // x 2^64
  Count192 result;
  result.low = low_part + (high_part << 64);
  const uint64_t carry = result.low < low_part ? 1 : 0;
  result.high = static_cast<uint64_t>(high_part >> 64) + carry;
  return result;
}

}  // namespace disk_bytes_detail

// Sectors per cluster x clusters x bytes per sector, for the size (from `size`) and the free space
// (from `space`; more free than the whole counts as all of it free). Counts that fit 64 bits are
// exact. A drive of more than 2^64 - 1 bytes (no real file system reports one) counts as 2^64 - 1
// bytes, its free bytes scaled by the same factor and rounded down, so that its shares stay as
// they are. Both answers must be accepted ones.
inline DiskBytes BytesOfAnswers(const DiskAnswer& size, const DiskAnswer& space) {
  using namespace disk_bytes_detail;
  constexpr uint64_t kMost = std::numeric_limits<uint64_t>::max();
  const Count192 total = Product(size.SectorsPerCluster, size.BytesPerSector, size.TotalClusters);
  Count192 free = Product(space.SectorsPerCluster, space.BytesPerSector, space.FreeClusters);
  if (!(free <= total)) free = total;
  DiskBytes bytes;
  if (total.FitsIn64()) {
    bytes.total = static_cast<uint64_t>(total.low);
    bytes.free = static_cast<uint64_t>(free.low);
  } else {
    // Both cut to the 64 leading bits of the total, then free x (2^64 - 1) / total.
    const int shift = total.BitLength() - 64;
    const Wide whole = total.Shifted(shift);
    const Wide part = free.Shifted(shift);
    bytes.total = kMost;
    bytes.free = static_cast<uint64_t>(part * kMost / whole);
  }
  bytes.used = bytes.total - bytes.free;
  return bytes;
}

}  // namespace murvex
