#include "platform/probe/terminal_replies.h"

#include <charconv>
#include <utility>

namespace murvex {

namespace {

constexpr char kEscape = '\x1b';
constexpr char kBell = '\x07';

// "1;2;4" -> {1, 2, 4}; a field that is no number counts as 0, as in any CSI, but a ';' at the
// end (kitty's "62;") adds none.
std::vector<int> Numbers(std::string_view text) {
  std::vector<int> numbers;
  while (!text.empty()) {
    size_t end = text.find(';');
    std::string_view field = text.substr(0, end);
    int value = 0;
    std::from_chars(field.data(), field.data() + field.size(), value);
    numbers.push_back(value);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
    if (text.empty()) break;
  }
  return numbers;
}

std::optional<PixelSize> Size(int width, int height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  return PixelSize{width, height};
}

// Kitty answers its query with "Gi=31;OK" (or an error text after the ';').
bool KittyOk(std::string_view body) {
  if (!body.starts_with('G')) return false;
  size_t semicolon = body.find(';');
  if (semicolon == std::string_view::npos) return false;
  std::string_view keys = body.substr(1, semicolon - 1);
  return body.substr(semicolon + 1) == "OK" && keys.find("i=31") != std::string_view::npos;
}

}  // namespace

void TerminalReplyReader::Feed(std::string_view bytes, uint64_t now_ms) {
  if (Finished(now_ms)) return;
  now_ms_ = now_ms;
  for (size_t i = 0; i < bytes.size(); ++i) {
    Take(bytes[i]);
    if (Complete()) {
      // The last sentinel: what follows was typed.
      Type(bytes.substr(i + 1), now_ms);
      return;
    }
  }
}

bool TerminalReplyReader::Finished(uint64_t now_ms) const {
  return Complete() || now_ms >= deadline_ms_;
}

int TerminalReplyReader::WaitMs(uint64_t now_ms) const {
  if (Finished(now_ms)) return 0;
  return static_cast<int>(deadline_ms_ - now_ms);
}

std::vector<TimedBytes> TerminalReplyReader::TakeTyped() {
  TypeHeld();
  state_ = State::Ground;
  return std::exchange(typed_, {});
}

void TerminalReplyReader::Type(std::string_view bytes, uint64_t at_ms) {
  if (bytes.empty()) return;
  if (typed_.empty() || typed_.back().at_ms != at_ms)
    typed_.push_back({.bytes = {}, .at_ms = at_ms});
  typed_.back().bytes += bytes;
}

void TerminalReplyReader::TypeHeld() {
  for (size_t i = 0; i < held_.size(); ++i) Type(std::string_view(held_).substr(i, 1), held_ms_[i]);
  Unhold();
}

void TerminalReplyReader::Hold(char byte) {
  held_ += byte;
  held_ms_.push_back(now_ms_);
}

void TerminalReplyReader::Unhold() {
  held_.clear();
  held_ms_.clear();
}

void TerminalReplyReader::Take(char byte) {
  switch (state_) {
    case State::Ground:
      if (byte == kEscape) {
        Hold(byte);
        state_ = State::Escape;
      } else {
        Type(std::string_view(&byte, 1), now_ms_);
      }
      return;
    case State::Escape:
      if (byte == kEscape) {
        // The first ESC was a key of its own.
        TypeHeld();
        Hold(byte);
        return;
      }
      Hold(byte);
      if (byte == '[') {
        state_ = State::Control;
      } else if (byte == 'P' || byte == '_' || byte == ']' || byte == '^' || byte == 'X') {
        state_ = State::String;
      } else {
        TypeHeld();
        state_ = State::Ground;
      }
      return;
    case State::Control:
      Hold(byte);
      if (byte >= 0x40 && byte <= 0x7e) {
        EndControl();
      } else if (held_.size() >= kLongestReply) {
        // No terminal replies at such length: what came was typed, and is held no longer.
        TypeHeld();
        state_ = State::Ground;
      }
      return;
    case State::String:
      if (byte == kBell) {
        EndString();
      } else if (byte == kEscape) {
        state_ = State::StringEscape;
      } else if (held_.size() < kLongestReply) {
        // Longer is no reply of a terminal: it is read to its end but not kept.
        Hold(byte);
      }
      return;
    case State::StringEscape:
      if (byte == '\\') {
        EndString();
      } else {
        // Any other ESC inside a string ends it, as terminals do, and starts a sequence.
        EndString();
        Take(kEscape);
        Take(byte);
      }
      return;
  }
}

// `held_` is ESC [ parameters final. Replies are taken in; other sequences (cursor keys,
// function keys) were typed.
void TerminalReplyReader::EndControl() {
  std::string_view body(held_);
  body.remove_prefix(2);
  const char final_byte = body.back();
  body.remove_suffix(1);
  const char prefix = body.empty() ? '\0' : body.front();
  bool reply = true;
  if (final_byte == 'c' && prefix == '?') {
    replies_.primary_attributes.push_back(Numbers(body.substr(1)));
  } else if (final_byte == 'c' && prefix == '>') {
    // DA2, answered by some terminals to the DA1 of others: nothing we use.
  } else if (final_byte == 't' && prefix != '?' && prefix != '>') {
    std::vector<int> numbers = Numbers(body);
    if (numbers.size() == 3 && numbers[0] == 6) replies_.cell_size = Size(numbers[2], numbers[1]);
    if (numbers.size() == 3 && numbers[0] == 4) replies_.text_area = Size(numbers[2], numbers[1]);
  } else if (final_byte == 'S' && prefix == '?') {
    std::vector<int> numbers = Numbers(body.substr(1));
    if (numbers.size() == 4 && numbers[0] == 2 && numbers[1] == 0) {
      replies_.sixel_geometry = Size(numbers[2], numbers[3]);
    }
  } else if ((final_byte == 'u' || final_byte == 'y') && !body.empty()) {
    // Keyboard-protocol and mode reports.
  } else if ((final_byte == 'I' || final_byte == 'O') && body.empty()) {
    // Focus in and out.
  } else {
    reply = false;
  }
  if (reply) Unhold();
  TypeHeld();
  state_ = State::Ground;
}

// `held_` is ESC, the string's kind and its text, without the terminator.
// The colours the terminal reports as set hold the 24-bit background 1, 2, 3 asked for, in
// either form: 48;2;1;2;3 or 48:2::1:2:3 (with an empty colour space).
bool TerminalReplyReader::KeepsDirectColor(std::string_view parameters) {
  std::string plain;
  for (char byte : parameters) {
    const char separator = byte == ':' ? ';' : byte;
    if (separator == ';' && !plain.empty() && plain.back() == ';') continue;
    plain += separator;
  }
  return plain.find("48;2;1;2;3") != std::string::npos;
}

void TerminalReplyReader::EndString() {
  std::string_view body(held_);
  const char kind = body[1];
  body.remove_prefix(2);
  if (kind == 'P' && body.starts_with(">|")) {
    replies_.version = std::string(body.substr(2));
  } else if (kind == 'P' && (body.starts_with("1$r") || body.starts_with("0$r"))) {
    replies_.direct_color = body.starts_with("1$r") && KeepsDirectColor(body.substr(3));
  } else if (kind == '_' && KittyOk(body)) {
    replies_.kitty_graphics = true;
  }
  Unhold();
  state_ = State::Ground;
}

}  // namespace murvex
