#include "platform/terminal_codes/input_tokenizer.h"

#include "platform/characters/utf8.h"

#include <utility>

namespace murvex {

namespace {

constexpr char kEsc = '\x1b';
constexpr char kBel = '\x07';
// Longer than any key's sequence and than a window-size report: what grows past this is no key and
// comes out as it was.
constexpr size_t kLongestSequence = 32;

bool IsFinal(char byte) { return byte >= 0x40 && byte <= 0x7e; }
bool IsParameterOrIntermediate(char byte) { return byte >= 0x20 && byte <= 0x3f; }
// DCS, APC and OSC: strings a terminal answers with, ended by ST (ESC \) or BEL.
bool IsStringIntroducer(char byte) { return byte == 'P' || byte == '_' || byte == ']'; }
// A first parameter byte from '<' to '?' marks a private sequence; no terminal sends a key so.
bool IsPrivateMarker(char byte) { return byte >= '<' && byte <= '?'; }

// The CSI sequences that only ever answer a query or report a state: device attributes (? c,
// > c), window reports (t), graphics attributes (? S), keyboard flags (? u), mode reports, and
// focus in and out (I, O) once focus events are on.
bool IsReply(std::string_view body, char final) {
  if (body.empty()) return final == 'I' || final == 'O';
  return final == 't' || IsPrivateMarker(body[0]);
}

}  // namespace

uint64_t Token::ByteMs(size_t index) const {
  uint64_t ms = at_ms;
  for (const LaterBytes& part : later) {
    if (part.from > index) break;
    ms = part.at_ms;
  }
  return ms;
}

void AppendTimed(const Token& token, std::vector<TimedBytes>& typed) {
  size_t from = 0;
  uint64_t at_ms = token.at_ms;
  auto append = [&](size_t to) {
    if (to <= from) return;
    if (typed.empty() || typed.back().at_ms != at_ms)
      typed.push_back({.bytes = {}, .at_ms = at_ms});
    typed.back().bytes.append(token.bytes, from, to - from);
  };
  for (const LaterBytes& part : token.later) {
    append(part.from);
    from = part.from;
    at_ms = part.at_ms;
  }
  append(token.bytes.size());
}

void InputTokenizer::Feed(std::string_view bytes, uint64_t now_ms, std::vector<Token>& out) {
  Tick(now_ms, out);
  for (char byte : bytes) {
    cut_ = Pending();
    Take(byte, now_ms, out);
  }
  cut_ = false;
  if (Pending()) last_ms_ = now_ms;
}

void InputTokenizer::Tick(uint64_t now_ms, std::vector<Token>& out) {
  now_ms_ = now_ms;
  // Bytes released are timed as when they came, so what they leave held may be due at once.
  while (Pending() && now_ms >= DeadlineMs()) Release(out);
}

void InputTokenizer::Flush(std::vector<Token>& out) {
  while (Pending()) Release(out);
}

Token InputTokenizer::TakeIncomplete() { return TakeHeld(TokenKind::Incomplete); }

Token InputTokenizer::TakeHeld(TokenKind kind) {
  Token token{.kind = kind,
              .bytes = std::exchange(held_, {}),
              .at_ms = held_at_ms_,
              .later = std::exchange(held_later_, {})};
  return token;
}

uint64_t InputTokenizer::DeadlineMs() const {
  if (HoldingReply()) {
    return awaiting_replies_ && PendingReply() ? UINT64_MAX : begun_ms_ + kReplyTimeoutMs;
  }
  return last_ms_ + escape_timeout_ms_;
}

void InputTokenizer::StartDropping(bool string) {
  dropped_esc_ = string && !held_.empty() && held_.back() == kEsc;
  held_.clear();
  held_later_.clear();
  dropping_ = string ? Dropping::kString : Dropping::kSequence;
}

void InputTokenizer::TakeDropped(char byte, uint64_t at_ms, std::vector<Token>& out) {
  if (dropping_ == Dropping::kString) {
    // A string ends at its terminator (ESC \ or BEL), or where the Esc of another sequence
    // begins.
    if (dropped_esc_) {
      dropped_esc_ = false;
      dropping_ = Dropping::kNone;
      if (byte == '\\') return;
      Begin(kEsc, at_ms);
      begun_apart_ = !replaying_;
      return Take(byte, at_ms, out);
    }
    if (byte == kBel) dropping_ = Dropping::kNone;
    dropped_esc_ = byte == kEsc;
    return;
  }
  // A CSI ends at its final byte; an Esc or a control byte begins what follows it.
  if (IsParameterOrIntermediate(byte)) return;
  dropping_ = Dropping::kNone;
  if (IsFinal(byte)) return;
  Take(byte, at_ms, out);
}

bool InputTokenizer::HoldingReply() const {
  if (held_.size() < 2 || held_[0] != kEsc) return false;
  if (IsStringIntroducer(held_[1])) return true;
  return held_[1] == '[' && held_.size() >= 3 && IsPrivateMarker(held_[2]);
}

void InputTokenizer::Begin(char byte, uint64_t at_ms) {
  held_.assign(1, byte);
  held_at_ms_ = at_ms;
  held_later_.clear();
  if (!replaying_) begun_ms_ = now_ms_;
  begun_apart_ = !replaying_ && !cut_;
}

void InputTokenizer::Hold(char byte, uint64_t at_ms) {
  const uint64_t latest_ms = held_later_.empty() ? held_at_ms_ : held_later_.back().at_ms;
  if (at_ms != latest_ms) held_later_.push_back({.from = held_.size(), .at_ms = at_ms});
  held_ += byte;
}

void InputTokenizer::Complete(TokenKind kind, char byte, uint64_t at_ms, std::vector<Token>& out) {
  Hold(byte, at_ms);
  out.push_back(TakeHeld(kind));
  out.back().separable = kind == TokenKind::Reply && begun_apart_ && !replaying_;
}

void InputTokenizer::Release(std::vector<Token>& out) {
  if (held_.empty()) return;
  // A UTF-8 character cut short is still one key.
  if (held_[0] != kEsc) return out.push_back(TakeHeld(TokenKind::Character));
  const Token held = TakeHeld(TokenKind::Incomplete);
  // What is no key and no reply was typed: the Esc alone, then the rest as the keys it holds.
  // Released bytes never begin a string again, so each byte is held at most once that long.
  out.push_back({.kind = TokenKind::KeySequence,
                 .bytes = held.bytes.substr(0, 1),
                 .at_ms = held.at_ms,
                 .later = {}});
  const bool replaying = replaying_;
  replaying_ = true;
  uint64_t at_ms = held.at_ms;
  auto later = held.later.begin();
  for (size_t i = 1; i < held.bytes.size(); ++i) {
    if (later != held.later.end() && later->from == i) at_ms = (later++)->at_ms;
    Take(held.bytes[i], at_ms, out);
  }
  replaying_ = replaying;
}

void InputTokenizer::Take(char byte, uint64_t at_ms, std::vector<Token>& out) {
  if (dropping_ != Dropping::kNone) return TakeDropped(byte, at_ms, out);
  if (held_.empty()) {
    if (byte == kEsc) return Begin(byte, at_ms);
    if (static_cast<unsigned char>(byte) >= 0x80) return TakeUtf8(byte, at_ms, out);
    out.push_back(
        {.kind = TokenKind::Character, .bytes = std::string(1, byte), .at_ms = at_ms, .later = {}});
    return;
  }
  if (held_[0] != kEsc) return TakeUtf8(byte, at_ms, out);
  if (held_.size() >= 2 && IsStringIntroducer(held_[1])) return TakeString(byte, at_ms, out);
  TakeEscaped(byte, at_ms, out);
}

void InputTokenizer::TakeUtf8(char byte, uint64_t at_ms, std::vector<Token>& out) {
  if (held_.empty()) {
    Begin(byte, at_ms);
  } else {
    Hold(byte, at_ms);
  }
  const Utf8Step step = DecodeUtf8(held_);
  if (step.kind == Utf8Kind::Incomplete) return;
  // A malformed part shorter than what is held was spoiled by this byte, which begins anew.
  const bool spoiled = step.length < held_.size();
  if (spoiled) {
    held_.pop_back();
    if (!held_later_.empty() && held_later_.back().from == held_.size()) held_later_.pop_back();
  }
  out.push_back(TakeHeld(TokenKind::Character));
  if (spoiled) Take(byte, at_ms, out);
}

void InputTokenizer::TakeString(char byte, uint64_t at_ms, std::vector<Token>& out) {
  // A reply, whole with its terminator.
  if (byte == kBel || (byte == '\\' && held_.back() == kEsc)) {
    return Complete(TokenKind::Reply, byte, at_ms, out);
  }
  if (awaiting_replies_ && held_.back() == kEsc && held_.size() == 3) {
    // Another sequence begins right after the introducer: that was typed (Alt+P, Alt+_, Alt+]).
    Release(out);
    return Take(byte, at_ms, out);
  }
  if (awaiting_replies_ && held_.back() == kEsc) {
    // Another sequence begins: the string it cut short is dropped.
    held_.clear();
    held_later_.clear();
    Begin(kEsc, at_ms);
    begun_apart_ = !replaying_;
    return Take(byte, at_ms, out);
  }
  Hold(byte, at_ms);
  if (held_.size() < kLongestReply) return;
  if (awaiting_replies_) return StartDropping(/*string=*/true);
  Release(out);
}

void InputTokenizer::TakeEscaped(char byte, uint64_t at_ms, std::vector<Token>& out) {
  auto refuse = [&] {
    Release(out);
    Take(byte, at_ms, out);
  };
  if (held_.size() >= (HoldingReply() ? kLongestReply : kLongestSequence)) {
    // No key is that long: while replies are awaited, a CSI this long is one, past its bound.
    if (awaiting_replies_ && held_[1] == '[') {
      StartDropping(/*string=*/false);
      return TakeDropped(byte, at_ms, out);
    }
    return refuse();
  }
  if (held_.size() == 1) {
    if (byte == '[' || byte == 'O' || (IsStringIntroducer(byte) && !replaying_)) {
      return Hold(byte, at_ms);
    }
    return refuse();
  }
  std::string_view body = std::string_view(held_).substr(2);
  if (held_[1] == 'O') {
    if (byte >= '0' && byte <= '9') return Hold(byte, at_ms);
    if (IsFinal(byte)) return Complete(TokenKind::KeySequence, byte, at_ms, out);
    return refuse();
  }
  // The Linux console sends F1 to F5 as "CSI [ A" to "CSI [ E".
  if (body.empty() && byte == '[') return Hold(byte, at_ms);
  if (!body.empty() && body[0] == '[') {
    if (body.size() == 1 && byte >= 'A' && byte <= 'E') {
      return Complete(TokenKind::KeySequence, byte, at_ms, out);
    }
    return refuse();
  }
  // '$' would be an intermediate byte, but rxvt ends Shift-modified keys with it; a private
  // sequence is no key, so there it is the intermediate of a mode report.
  const bool private_sequence = !body.empty() && IsPrivateMarker(body[0]);
  if (IsFinal(byte) || (byte == '$' && !private_sequence)) {
    return Complete(IsReply(body, byte) ? TokenKind::Reply : TokenKind::KeySequence, byte, at_ms,
                    out);
  }
  if (IsParameterOrIntermediate(byte)) return Hold(byte, at_ms);
  refuse();
}

}  // namespace murvex
