// Turns the bytes a terminal sends into the characters the PC keyboard would have given: cursor,
// navigation and function keys arrive as escape sequences and leave as 0 and the key's scan code;
// a UTF-8 character leaves as one PC character; the terminal's replies to queries leave as nothing.
// Not every byte is a key, then: a terminal answering a query must never end the chart, and a
// character typed is one key, as on the PC.
//
// What is a key, a character or a reply is the input tokenizer's to say; this maps its tokens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal_codes/input_tokenizer.h"

namespace murvex {

class KeyDecoder {
 public:
  KeyDecoder() = default;
  explicit KeyDecoder(uint64_t escape_timeout_ms) : tokenizer_(escape_timeout_ms) {}

  // Bytes that arrived at `now_ms`; returns the PC characters they complete. A sequence still
  // incomplete stays held.
  std::string Feed(std::string_view bytes, uint64_t now_ms);
  // Time passed without bytes: a held sequence whose time is up comes out as the keys it was.
  std::string Tick(uint64_t now_ms);
  // Nothing more will come: whatever is held comes out as the keys it was.
  std::string Flush();

  // True while a sequence is held; it is due at DeadlineMs().
  bool Pending() const { return tokenizer_.Pending(); }
  uint64_t DeadlineMs() const { return tokenizer_.DeadlineMs(); }

  // True once after the terminal reported that it has the focus again (CSI I, sent only while
  // focus events are on): no key, but what it shows may have been wiped meanwhile.
  bool TakeFocusRegained();
  // True once after the terminal reported that it lost the focus (CSI O).
  bool TakeFocusLost();

 private:
  // The PC characters of `tokens`.
  std::string Keys(const std::vector<Token>& tokens);

  InputTokenizer tokenizer_;
  std::vector<Token> tokens_;  // those of the latest call, kept for their room
  bool focus_regained_ = false;
  bool focus_lost_ = false;
};

}  // namespace murvex
