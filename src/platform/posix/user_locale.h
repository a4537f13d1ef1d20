// The user's locale as the C library takes it from LC_ALL, LC_CTYPE and LANG: which characters it
// can write, in which bytes, and how wide it counts them.
#pragma once

#include <string>

namespace murvex {

// Host::OneCellCharacter from the user's locale. The program itself stays in the C locale; this
// asks a copy of the user's, made once.
std::string OneCellCharacterInUsersLocale(char32_t character);

}  // namespace murvex
