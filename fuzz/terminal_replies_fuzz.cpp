// What a terminal might answer to the pixel views' questions, keys typed meanwhile and garbage
// mixed in, in pieces at times the input chooses, through the reply reader. Beyond the
// sanitizers' checks: no byte is handed on as typed that did not come, and every answer taken in
// is one the views can use.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/terminal/terminal_replies.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

size_t Bytes(const std::vector<murvex::TimedBytes>& typed) {
  size_t count = 0;
  for (const murvex::TimedBytes& bytes : typed) count += bytes.bytes.size();
  return count;
}

void RequirePlausible(const std::optional<murvex::PixelSize>& size) {
  Require(!size || (size->width > 0 && size->height > 0));
}

}  // namespace

// The first byte: how many DA1 replies end the reading (1 to 4). Then pieces as for the key
// decoder: a byte whose high four bits are the gap in 16 ms steps and whose low four bits are
// the length less one, then the bytes. The replies are due 1 s after the start.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  murvex::TerminalReplyReader reader(1000, 1 + (data[0] & 3));
  uint64_t now_ms = 0;
  size_t fed = 0;
  size_t typed = 0;
  for (size_t i = 1; i < size;) {
    const uint8_t control = data[i++];
    now_ms += (control >> 4) * 16u;
    const size_t length = std::min<size_t>((control & 15u) + 1, size - i);
    if (!reader.Finished(now_ms)) fed += length;
    reader.Feed(std::string_view(reinterpret_cast<const char*>(data + i), length), now_ms);
    i += length;
    Require(reader.WaitMs(now_ms) >= 0);
    if (control & 0x08) typed += Bytes(reader.TakeTyped());
  }
  typed += Bytes(reader.TakeTyped());
  Require(typed <= fed);

  const murvex::TerminalReplies& replies = reader.Replies();
  RequirePlausible(replies.sixel_geometry);
  RequirePlausible(replies.cell_size);
  RequirePlausible(replies.text_area);
  return 0;
}
