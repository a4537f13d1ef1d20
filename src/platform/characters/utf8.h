// UTF-8, the encoding every terminal MURVEX writes to is taken to read and to send.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace murvex {

// Appends the UTF-8 bytes of one code point.
void AppendUtf8(std::string& out, char32_t code);

// What the bytes at the start of a text hold.
enum class Utf8Kind {
  Character,   // one whole character of `length` bytes
  Malformed,   // `length` bytes that are no character and stand for one replacement
  Incomplete,  // the beginning of a character; more bytes are needed to tell
};
struct Utf8Step {
  Utf8Kind kind = Utf8Kind::Malformed;
  char32_t code_point = 0;  // Character only
  size_t length = 0;        // 0 for Incomplete
};

// Decodes the first character of `bytes` (not empty). Overlong forms, surrogates and code points
// beyond U+10FFFF are malformed; a malformed part is as long as the bytes that could still have
// begun a character, so the byte that spoiled it starts the next step.
Utf8Step DecodeUtf8(std::string_view bytes);

}  // namespace murvex
