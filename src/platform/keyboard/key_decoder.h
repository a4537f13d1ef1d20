// Turns the bytes a terminal sends into the characters the PC keyboard would have given: cursor,
// navigation and function keys arrive as escape sequences and leave as 0 and the key's scan code;
// a UTF-8 character leaves as one PC character; the terminal's replies to queries leave as nothing.
// Not every byte is a key, then: a terminal answering a query must never end the chart, and a
// character typed is one key, as on the PC.
//
// A pure function of bytes and time: the caller says when the bytes came, so a lone Esc is told
// from the start of a sequence by a timeout and tests need no clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/seams/timed_bytes.h"

namespace murvex {

// How long a started sequence waits for its next byte before its bytes count as typed keys. Far
// longer than a terminal takes to send one sequence, far shorter than a person between two keys.
inline constexpr uint64_t kEscapeTimeoutMs = 30;
// How long, from its Esc, a begun reply (a string such as ESC P ... ESC \, or a CSI with a private
// marker) is held waiting for its end. A reply comes whole within milliseconds; when this is up the
// bytes were typed after all (Alt+P, Alt+_, Alt+]) and come out as keys, a little late.
inline constexpr uint64_t kReplyTimeoutMs = 200;
// The most a begun reply is held; a longer one comes out as keys.
inline constexpr size_t kLongestReply = 4096;

class KeyDecoder {
 public:
  KeyDecoder() = default;
  explicit KeyDecoder(uint64_t escape_timeout_ms) : escape_timeout_ms_(escape_timeout_ms) {}

  // Bytes that arrived at `now_ms`; returns the PC characters they complete. A sequence still
  // incomplete stays held.
  std::string Feed(std::string_view bytes, uint64_t now_ms);
  // Time passed without bytes: a held sequence whose time is up comes out as the keys it was.
  std::string Tick(uint64_t now_ms);
  // Nothing more will come: whatever is held comes out as the keys it was.
  std::string Flush();

  // True while a sequence is held; it is due at DeadlineMs().
  bool Pending() const { return !held_.empty(); }
  uint64_t DeadlineMs() const;

  // True once after the terminal reported that it has the focus again (CSI I, sent only while
  // focus events are on): no key, but what it shows may have been wiped meanwhile.
  bool TakeFocusRegained();
  // True once after the terminal reported that it lost the focus (CSI O).
  bool TakeFocusLost();

 private:
  // Takes one byte; appends what it completes to `out`.
  void Take(char byte, std::string& out);
  void TakeEscaped(char byte, std::string& out);
  void TakeString(char byte, std::string& out);
  void TakeUtf8(char byte, std::string& out);
  void Begin(char byte);
  // The held bytes come out as keys: the Esc by itself, the bytes after it decoded again.
  void Release(std::string& out);
  // True when the held bytes can only be a terminal's reply.
  bool HoldingReply() const;

  uint64_t escape_timeout_ms_ = kEscapeTimeoutMs;
  std::string held_;        // the bytes of the sequence begun, from its first byte
  uint64_t begun_ms_ = 0;   // when its first byte came
  uint64_t last_ms_ = 0;    // when its latest byte came
  uint64_t now_ms_ = 0;     // the time of the bytes being taken
  bool replaying_ = false;  // released bytes are being decoded again: no reply begins
  bool focus_regained_ = false;
  bool focus_lost_ = false;
};

}  // namespace murvex
