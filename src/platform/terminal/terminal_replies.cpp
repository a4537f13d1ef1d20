#include "platform/terminal/terminal_replies.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace murvex {

namespace {

constexpr std::string_view kStringTerminator = "\x1b\\";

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
  // A read that brought nothing only lets time pass: what it holds is due as if no read had been.
  std::vector<Token> tokens;
  if (bytes.empty()) {
    tokenizer_.Tick(now_ms, tokens);
  } else {
    tokenizer_.Feed(bytes, now_ms, tokens);
  }
  for (const Token& token : tokens) {
    if (Complete()) {
      // After the last sentinel: what follows was typed, replies and all.
      Type(token);
    } else if (token.kind == TokenKind::Reply) {
      Read(token);
      if (!token.separable) Type(token);
    } else {
      Type(token);
    }
  }
  // After the last DA1 the key rules hold again.
  if (Complete()) tokenizer_.AwaitReplies(false);
}

bool TerminalReplyReader::Finished(uint64_t now_ms) const {
  return Complete() || now_ms >= deadline_ms_;
}

int TerminalReplyReader::WaitMs(uint64_t now_ms) const {
  if (Finished(now_ms)) return 0;
  uint64_t until_ms = deadline_ms_;
  if (tokenizer_.Pending()) until_ms = std::clamp(tokenizer_.DeadlineMs(), now_ms, until_ms);
  return static_cast<int>(until_ms - now_ms);
}

std::vector<TimedBytes> TerminalReplyReader::TakeTyped() {
  // A reply begun and not ended by the deadline is no key either.
  const bool reply = !Complete() && tokenizer_.PendingReply();
  const Token held = tokenizer_.TakeIncomplete();
  if (!reply) Type(held);
  return std::exchange(typed_, {});
}

void TerminalReplyReader::ContinueFrom(TerminalReplyReader& previous) {
  tokenizer_ = std::exchange(previous.tokenizer_, {});
  tokenizer_.AwaitReplies(true);
}

void TerminalReplyReader::Type(const Token& token) { AppendTimed(token, typed_); }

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

void TerminalReplyReader::Read(const Token& reply) {
  std::string_view body(reply.bytes);
  body.remove_prefix(2);
  if (reply.bytes[1] != '[') {
    // A string: ESC, its kind, its text and its terminator (BEL, or ESC \).
    body.remove_suffix(body.ends_with(kStringTerminator) ? kStringTerminator.size() : 1);
    const char kind = reply.bytes[1];
    if (kind == 'P' && body.starts_with(">|")) {
      replies_.version = std::string(body.substr(2));
    } else if (kind == 'P' && (body.starts_with("1$r") || body.starts_with("0$r"))) {
      replies_.direct_color = body.starts_with("1$r") && KeepsDirectColor(body.substr(3));
    } else if (kind == '_' && KittyOk(body)) {
      replies_.kitty_graphics = true;
    }
    return;
  }
  // ESC [ parameters final.
  const char final_byte = body.back();
  body.remove_suffix(1);
  const char prefix = body.empty() ? '\0' : body.front();
  if (final_byte == 'c' && prefix == '?') {
    replies_.primary_attributes.push_back(Numbers(body.substr(1)));
  } else if (final_byte == 't' && prefix != '?' && prefix != '>') {
    std::vector<int> numbers = Numbers(body);
    if (numbers.size() == 3 && numbers[0] == 6) replies_.cell_size = Size(numbers[2], numbers[1]);
    if (numbers.size() == 3 && numbers[0] == 4) replies_.text_area = Size(numbers[2], numbers[1]);
  } else if (final_byte == 'S' && prefix == '?') {
    std::vector<int> numbers = Numbers(body.substr(1));
    if (numbers.size() == 4 && numbers[0] == 2 && numbers[1] == 0) {
      replies_.sixel_geometry = Size(numbers[2], numbers[3]);
    } else if (numbers.size() >= 2 && numbers[0] == 2 && numbers[1] != 0) {
      replies_.sixel_geometry_refused = true;
    }
  }
  // Anything else (DA2, which some terminals answer to the DA1 of others; keyboard flags, mode
  // reports, focus) tells nothing the views use.
}

}  // namespace murvex
