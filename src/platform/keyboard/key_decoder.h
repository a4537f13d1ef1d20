// Turns the bytes a terminal sends into the characters the PC keyboard would have given: cursor,
// navigation and function keys arrive as escape sequences and leave as 0 and the key's scan code.
//
// A pure function of bytes and time: the caller says when the bytes came, so a lone Esc is told
// from the start of a sequence by a timeout and tests need no clock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace murvex {

// How long a started sequence waits for its next byte before its bytes count as typed keys. Far
// longer than a terminal takes to send one sequence, far shorter than a person between two keys.
inline constexpr uint64_t kEscapeTimeoutMs = 30;

class KeyDecoder {
 public:
  KeyDecoder() = default;
  explicit KeyDecoder(uint64_t escape_timeout_ms) : escape_timeout_ms_(escape_timeout_ms) {}

  // Bytes that arrived at `now_ms`; returns the PC characters they complete. A sequence still
  // incomplete stays held.
  std::string Feed(std::string_view bytes, uint64_t now_ms);
  // Time passed without bytes: a held sequence whose time is up comes out as the bytes it was.
  std::string Tick(uint64_t now_ms);
  // Nothing more will come: whatever is held comes out as it was.
  std::string Flush();

  // True while a sequence is held; it is due at DeadlineMs().
  bool Pending() const { return !held_.empty(); }
  uint64_t DeadlineMs() const { return deadline_ms_; }

 private:
  // Takes one byte; appends what it completes to `out`.
  void Take(char byte, std::string& out);
  void Release(std::string& out);

  uint64_t escape_timeout_ms_ = kEscapeTimeoutMs;
  std::string held_;  // the bytes of the sequence begun, from its Esc
  uint64_t deadline_ms_ = 0;
};

}  // namespace murvex
