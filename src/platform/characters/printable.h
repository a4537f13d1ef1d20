// Text from outside (a path, a word of the command line) made safe to show on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace murvex {

// `text` with every control character written as an escape: \n, \t, \r, \e, and \xHH for the
// others (and for DEL), so that a path can neither break a line or a table nor send the terminal
// a sequence. A backslash is doubled, so the escapes stay unambiguous. Bytes from 0x80 up are
// kept: they are the characters of a UTF-8 name.
std::string Printable(std::string_view text);

}  // namespace murvex
