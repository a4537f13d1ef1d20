#include "platform/characters/printable.h"

#include <atomic>

#include "platform/characters/utf8.h"

namespace murvex {

namespace {

// Set once as the program starts, read wherever a name is shown.
std::atomic<bool> ShownAsUtf8{true};

constexpr char kHex[] = "0123456789abcdef";

void AppendHex(std::string& out, unsigned char byte) {
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 15U];
}

// The escape of one byte below 0x80, or false when it is shown as it is.
bool AppendEscapedAscii(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\n':
      out += "\\n";
      return true;
    case '\t':
      out += "\\t";
      return true;
    case '\r':
      out += "\\r";
      return true;
    case 0x1B:
      out += "\\e";
      return true;
    case '\\':
      out += "\\\\";
      return true;
    default:
      break;
  }
  if (byte < 0x20 || byte == 0x7F) {
    AppendHex(out, byte);
    return true;
  }
  return false;
}

// Is one of the C1 controls (U+0080 to U+009F), which a terminal takes as commands.
bool IsC1(char32_t code) { return code >= 0x80 && code <= 0x9F; }

}  // namespace

bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  const char* chosen = nullptr;
  for (const char* value : {lc_all, lc_ctype, lang}) {
    if (value != nullptr && *value != '\0') {
      chosen = value;
      break;
    }
  }
  if (chosen == nullptr) return false;  // the C locale
  std::string lower;
  for (const char* at = chosen; *at != '\0'; ++at) {
    const char c = *at;
    if (c != '-' && c != '_') lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  return lower.find("utf8") != std::string::npos;
}

void SetPrintableForUtf8(bool utf8) { ShownAsUtf8 = utf8; }

std::string Printable(std::string_view text) { return Printable(text, ShownAsUtf8); }

std::string Printable(std::string_view text, bool utf8) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text.front());
    if (byte < 0x80) {
      if (!AppendEscapedAscii(out, byte)) out += text.front();
      text.remove_prefix(1);
      continue;
    }
    if (!utf8) {
      // In a single-byte character set 0x80 to 0x9F are the C1 controls themselves.
      if (byte <= 0x9F) {
        AppendHex(out, byte);
      } else {
        out += text.front();
      }
      text.remove_prefix(1);
      continue;
    }
    const Utf8Step step = DecodeUtf8(text);
    const size_t length = step.kind == Utf8Kind::Incomplete ? text.size() : step.length;
    if (step.kind == Utf8Kind::Character && !IsC1(step.code_point)) {
      out.append(text.substr(0, length));
    } else {
      // Malformed bytes and C1 controls: a terminal could take either as part of a sequence.
      for (const char raw : text.substr(0, length)) AppendHex(out, static_cast<unsigned char>(raw));
    }
    text.remove_prefix(length);
  }
  return out;
}

}  // namespace murvex
