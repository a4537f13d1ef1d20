// What the user's session sets for the program: its environment variables and its locale.
#pragma once

#include <string>

namespace murvex {

class UserEnvironment {
 public:
  virtual ~UserEnvironment() = default;
  // An environment variable; empty when unset.
  virtual std::string Environment(const char* name) const = 0;
  // How the user's locale (LC_ALL, LC_CTYPE, LANG, as the C library takes them) writes `character`
  // on the terminal: its bytes in the locale's codeset, when the codeset holds it and the locale
  // counts it one cell wide; empty otherwise (a character the codeset lacks, a control, a wide
  // character, one whose width the locale does not know).
  virtual std::string OneCellCharacter(char32_t character) const = 0;
};

}  // namespace murvex
