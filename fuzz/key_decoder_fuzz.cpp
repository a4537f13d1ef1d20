// Bytes as a terminal might send them, keys and replies mixed, in pieces at times the input
// chooses, through the key decoder. Beyond the sanitizers' checks: nothing comes out twice (at most
// two characters a byte, for the NUL's extended key), and whatever is held comes out once its
// time is up or input ends.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/keyboard/key_decoder.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  murvex::KeyDecoder decoder;
  uint64_t now_ms = 0;
  size_t taken = 0;
  size_t given = 0;
  size_t i = 0;
  // Each piece: one byte that says how long after the last piece it comes (high four bits, in
  // steps of 16 ms, so both timeouts are crossed) and how many bytes it holds (low four bits + 1).
  while (i < size) {
    const uint8_t control = data[i++];
    now_ms += (control >> 4) * 16u;
    const size_t length = std::min<size_t>((control & 15u) + 1, size - i);
    const std::string_view piece(reinterpret_cast<const char*>(data + i), length);
    i += length;
    given += decoder.Tick(now_ms).size();
    given += decoder.Feed(piece, now_ms).size();
    taken += length;
    Require(given <= 2 * taken);
  }
  given += decoder.Tick(now_ms + murvex::kReplyTimeoutMs + murvex::kEscapeTimeoutMs).size();
  Require(!decoder.Pending());
  given += decoder.Flush().size();
  Require(given <= 2 * taken);
  return 0;
}
