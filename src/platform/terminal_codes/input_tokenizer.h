// The one grammar of what a terminal sends: bytes, with the time each came, become tokens, each a
// character, a key's escape sequence or a terminal's reply, while a begun sequence is held as
// incomplete. The key decoder and the reader of the probe's answers both read terminal input
// through it, so that a byte is a key to one exactly when it is a key to the other.
//
// A pure function of bytes and time: the caller says when the bytes came, so a lone Esc is told
// from the start of a sequence by a timeout and tests need no clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

enum class TokenKind {
  // One byte below 0x80, or the bytes of one UTF-8 character: whole, malformed or cut short.
  Character,
  // A lone Esc, or a whole CSI or SS3 sequence that is no reply (a key's, known or not).
  KeySequence,
  // A terminal's answer or report: a DCS, APC or OSC string with its terminator, a CSI with a
  // private marker, a window report (CSI ... t), focus in or out (CSI I, CSI O).
  Reply,
  // The bytes of a sequence still held, handed over by TakeIncomplete.
  Incomplete,
};

// From the byte at `from` on, the bytes of a token came at `at_ms`.
struct LaterBytes {
  size_t from = 0;
  uint64_t at_ms = 0;
  bool operator==(const LaterBytes&) const = default;
};

struct Token {
  TokenKind kind = TokenKind::Character;
  std::string bytes;
  uint64_t at_ms = 0;  // when its first byte came
  // Where its bytes came later than those before them, if they did; nearly always empty, a token
  // being nearly always one read's.
  std::vector<LaterBytes> later;
  // A reply that began with nothing held and was not read again from released bytes: taking it
  // out of the input changes nothing about how the rest is read. Any other reply is part of what
  // surrounds it, and whoever hands input on keeps its bytes.
  bool separable = false;

  // When the byte at `index` came.
  uint64_t ByteMs(size_t index) const;
  bool operator==(const Token&) const = default;
};

// Appends the bytes of `token` to `typed` as they came: a run of bytes that came at one time is one
// entry, joined to the last entry when that has the same time.
void AppendTimed(const Token& token, std::vector<TimedBytes>& typed);

class InputTokenizer {
 public:
  InputTokenizer() = default;
  explicit InputTokenizer(uint64_t escape_timeout_ms) : escape_timeout_ms_(escape_timeout_ms) {}

  // Bytes that arrived at `now_ms`; appends the tokens they complete to `out`, oldest first. A
  // sequence still incomplete stays held.
  void Feed(std::string_view bytes, uint64_t now_ms, std::vector<Token>& out);
  // Time passed without bytes: a held sequence whose time is up comes out as the tokens it was.
  void Tick(uint64_t now_ms, std::vector<Token>& out);
  // Nothing more will come: whatever is held comes out as the tokens it was.
  void Flush(std::vector<Token>& out);
  // Whatever is held, as it came, and forgotten: for a reader that stops here and hands the rest
  // of the input on to another. Empty bytes when nothing is held.
  Token TakeIncomplete();

  // True while a sequence is held; it is due at DeadlineMs().
  bool Pending() const { return !held_.empty(); }
  uint64_t DeadlineMs() const;
  // True while what is held can only be a terminal's reply, and holds more than the two bytes
  // that Alt+P, Alt+_ and Alt+] also send.
  bool PendingReply() const { return HoldingReply() && held_.size() > 2; }

  // While questions to the terminal are out, bytes that begin a reply are a reply: one that
  // grows past its bound (kLongestReply, or 32 bytes for a CSI) is dropped whole, up to its end
  // or the next sequence's Esc; a string cut short by the Esc of another sequence is dropped;
  // and a begun reply (see PendingReply) is held with no time limit of its own, for the asker's
  // deadline to end.
  // None of it ever comes out as keys. Off, the key rules hold: a begun reply that is not ended
  // in time or grows too long comes out as the keys it was.
  void AwaitReplies(bool awaiting) { awaiting_replies_ = awaiting; }

 private:
  // Takes one byte that came at `at_ms`; appends the tokens it completes to `out`.
  void Take(char byte, uint64_t at_ms, std::vector<Token>& out);
  void TakeEscaped(char byte, uint64_t at_ms, std::vector<Token>& out);
  void TakeString(char byte, uint64_t at_ms, std::vector<Token>& out);
  void TakeUtf8(char byte, uint64_t at_ms, std::vector<Token>& out);
  void Begin(char byte, uint64_t at_ms);
  void Hold(char byte, uint64_t at_ms);
  // The held bytes, with `byte` last, leave as one token of `kind`.
  void Complete(TokenKind kind, char byte, uint64_t at_ms, std::vector<Token>& out);
  // The held bytes as a token of `kind`, and nothing held.
  Token TakeHeld(TokenKind kind);
  // The held bytes come out as keys: the Esc by itself, the bytes after it read again.
  void Release(std::vector<Token>& out);
  // True when the held bytes can only be a terminal's reply.
  bool HoldingReply() const;
  // Drops what is held, and the bytes after it up to the end of the reply it began.
  void StartDropping(bool string);
  // Takes a byte of a reply being dropped.
  void TakeDropped(char byte, uint64_t at_ms, std::vector<Token>& out);

  uint64_t escape_timeout_ms_ = kEscapeTimeoutMs;
  std::string held_;                    // the bytes of the sequence begun, from its first byte
  uint64_t held_at_ms_ = 0;             // when its first byte came, as the bytes were timed
  std::vector<LaterBytes> held_later_;  // where later ones came
  uint64_t begun_ms_ = 0;               // when its first byte came, for its deadline
  uint64_t last_ms_ = 0;                // when its latest byte came
  uint64_t now_ms_ = 0;                 // the time of the bytes being taken
  bool replaying_ = false;              // released bytes are being read again: no string begins
  bool cut_ = false;                    // the byte being taken came while a sequence was held
  bool begun_apart_ = false;            // the held sequence began with nothing held, from new bytes
  bool awaiting_replies_ = false;       // see AwaitReplies
  enum class Dropping { kNone, kString, kSequence };
  Dropping dropping_ = Dropping::kNone;  // a reply past its bound is being dropped
  bool dropped_esc_ = false;             // the last byte dropped of a string was an Esc
};

}  // namespace murvex
