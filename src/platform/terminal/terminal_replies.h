// Reads what a terminal answers to the questions asked before the chart is drawn. A pure function
// of bytes and time: the caller says when the bytes came and when the answers are due, so tests
// script any terminal, and a fuzz target can feed it anything. What is a reply and what a key is
// the input tokenizer's to say, as for the key decoder: keys typed meanwhile are handed on as
// they came, for the key decoder to read as it would have read them without the questions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/seams/timed_bytes.h"
#include "platform/terminal_codes/input_tokenizer.h"

namespace murvex {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

// What the terminal said about itself. Each answer is unknown (empty) until its reply came.
struct TerminalReplies {
  bool kitty_graphics = false;              // kitty's graphics query was answered "OK"
  std::optional<std::string> version;       // XTVERSION, e.g. "kitty(0.26.5)" or "tmux 3.3a"
  std::optional<PixelSize> sixel_geometry;  // XTSMGRAPHICS: the largest sixel image now
  // XTSMGRAPHICS answered with an error status (mlterm): the terminal knows of no limit to say.
  bool sixel_geometry_refused = false;
  std::optional<PixelSize> cell_size;  // CSI 16 t
  std::optional<PixelSize> text_area;  // CSI 14 t
  // The parameters of each DA1 reply, in the order they came; the first is the terminal's class.
  std::vector<std::vector<int>> primary_attributes;
  // Whether the terminal keeps a 24-bit colour: its answer to the question for the colours just
  // set (DECRQSS), after a 24-bit background was set. Unknown where it does not answer that.
  std::optional<bool> direct_color;
};

// Reads replies until `sentinels` DA1 replies came or the deadline passed, whichever is first.
// Bytes that are no reply (keys typed meanwhile) are kept, as and when they came, for the key
// decoder.
class TerminalReplyReader {
 public:
  // While it reads, a reply past its bound in bytes, or still unended when the reading ends, is
  // dropped whole, never handed on as keys (see InputTokenizer::AwaitReplies).
  TerminalReplyReader(uint64_t deadline_ms, int sentinels)
      : deadline_ms_(deadline_ms), sentinels_(sentinels) {
    tokenizer_.AwaitReplies(true);
  }

  // Bytes that arrived at `now_ms`. Once finished, nothing more is read: a late reply is neither
  // an answer nor a key here.
  void Feed(std::string_view bytes, uint64_t now_ms);
  // Every DA1 wanted came, or the time is up.
  bool Finished(uint64_t now_ms) const;
  // How long a read may still wait, in milliseconds: until the deadline, or until a sequence held
  // is due (a string begun by a key, Alt+P, ends only then, and a reply may follow it); 0 once
  // finished.
  int WaitMs(uint64_t now_ms) const;
  // All the DA1 replies wanted came before the deadline.
  bool Complete() const {
    return static_cast<int>(replies_.primary_attributes.size()) >= sentinels_;
  }

  const TerminalReplies& Replies() const { return replies_; }
  // Bytes that were no reply, those of a sequence begun but not ended by the time it finished,
  // and all that came after the last DA1, each with the time it came: a run of bytes that came
  // together is one entry. A reply that cut a key's sequence short, or that came inside bytes
  // held and then released as keys, is handed on too: the key decoder reads it the same way,
  // and drops it.
  std::vector<TimedBytes> TakeTyped();
  // The same while it still reads: only what was typed whole so far; a sequence held stays.
  std::vector<TimedBytes> TakeTypedSoFar() { return std::exchange(typed_, {}); }
  // It holds the start of a key's sequence (an Esc alone, Alt+P), due within the Esc time, not a
  // begun reply.
  bool HoldsAKey() const { return tokenizer_.Pending() && !tokenizer_.PendingReply(); }
  // For the reader of the next questions, before `previous` hands over what it typed: what
  // `previous` still holds is read on here, as the key decoder will read it on.
  void ContinueFrom(TerminalReplyReader& previous);

 private:
  // Takes in what `reply` tells, when it is an answer to one of the questions.
  void Read(const Token& reply);
  static bool KeepsDirectColor(std::string_view parameters);
  void Type(const Token& token);

  uint64_t deadline_ms_;
  int sentinels_;
  TerminalReplies replies_;
  InputTokenizer tokenizer_;
  std::vector<TimedBytes> typed_;  // bytes that were no reply
};

}  // namespace murvex
