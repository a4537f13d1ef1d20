// The user's locale as the C library takes it from LC_ALL, LC_CTYPE and LANG: which characters it
// can write, in which bytes, and how wide it counts them.
#pragma once

#include <clocale>
#include <string>

namespace murvex {

// Host::OneCellCharacter from the user's locale. The program itself stays in the C locale; this
// asks a copy of the user's, made once.
std::string OneCellCharacterInUsersLocale(char32_t character);

// The character classes of the locale `name` ("": the environment's, as the C library takes it).
// Where this machine has no such locale: the C library's own C.UTF-8 when `names_utf8` (the
// name asks for UTF-8, which the terminal is then set up for), else C. Never freed: it is made
// once a run.
locale_t CharacterLocale(const char* name, bool names_utf8);
// Host::OneCellCharacter in `locale`.
std::string OneCellCharacterIn(locale_t locale, char32_t character);

}  // namespace murvex
