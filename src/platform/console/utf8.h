// UTF-8, the encoding every terminal MURVEX writes to is taken to read.
#pragma once

#include <string>

namespace murvex {

// Appends the UTF-8 bytes of one code point.
void AppendUtf8(std::string& out, char32_t code);

}  // namespace murvex
