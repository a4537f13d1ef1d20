// Text from outside (a path, a word of the command line) made safe to show on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace murvex {

// `text` with every control character written as an escape: \n, \t, \r, \e, and \xHH for the
// others (and for DEL), so that a path can neither break a line or a table nor send the terminal
// a sequence. A backslash is doubled, so the escapes stay unambiguous. With `utf8` (a UTF-8
// locale) its characters are kept, but the C1 controls U+0080 to U+009F and bytes that are no
// UTF-8 are \xHH for each byte; otherwise each byte 0x80 to 0x9F is, and the rest are kept.
std::string Printable(std::string_view text, bool utf8);
// As the program's locale says (SetPrintableForUtf8; UTF-8 until told otherwise).
std::string Printable(std::string_view text);

// Whether the locale these variables choose (the first that is set and not empty, as the C
// library takes them) uses UTF-8; none set is the C locale, which does not.
bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang);
// Tells Printable(text) the program's locale.
void SetPrintableForUtf8(bool utf8);

}  // namespace murvex
