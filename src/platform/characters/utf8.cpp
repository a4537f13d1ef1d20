/*
 * Encodes code points as UTF-8 and decodes them one step at a time, keeping no state between
 * calls. A decoding step reports its kind and length, and the caller drops that many bytes before
 * the next; Incomplete carries length 0, so the caller must choose its own advance or wait for
 * more bytes.
 */
#include "platform/characters/utf8.h"

namespace murvex {

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    // U+20AC gives E2 82 AC: the top 4 bits, then two groups of 6.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

Utf8Step DecodeUtf8(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {.kind = Utf8Kind::Character, .code_point = lead, .length = 1};
  // The well-formed sequences: the lead byte fixes the length, and for a few leads the range of
  // the second byte, which shuts out overlong forms, surrogates and code points past U+10FFFF.
  size_t length = 0;
  char32_t code = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
    // E0 80 to E0 9F would spell code points below U+0800, which fit in two bytes.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {.kind = Utf8Kind::Malformed, .length = 1};
  }
  for (size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return {.kind = Utf8Kind::Incomplete};
    const auto next = static_cast<unsigned char>(bytes[i]);
    // The offending byte is not counted: E2 82 41 gives length 2, and 41 is decoded next.
    if (next < low || next > high) return {.kind = Utf8Kind::Malformed, .length = i};
    // Only the second byte has a narrowed range.
    low = 0x80;
    high = 0xBF;
    code = (code << 6) | (next & 0x3Fu);
  }
  return {.kind = Utf8Kind::Character, .code_point = code, .length = length};
}

}  // namespace murvex
