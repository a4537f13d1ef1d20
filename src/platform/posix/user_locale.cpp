#include "platform/posix/user_locale.h"

#include <climits>
#include <clocale>
#include <cstdlib>
#include <cwchar>

#include "platform/characters/printable.h"

namespace murvex {

namespace {

locale_t UsersCharacterLocale() {
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (locale != nullptr) return locale;
  // A locale that names UTF-8 but is not installed here: the terminal is set up for UTF-8 all the
  // same, and the C library always holds its own UTF-8 locale.
  if (LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"))) {
    locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  }
  if (locale == nullptr) locale = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

std::string OneCellCharacterInUsersLocale(char32_t character) {
  // Made once and kept for the whole run: the environment it was made from does not change.
  static const locale_t users = UsersCharacterLocale();
  if (users == nullptr)
    return character >= 0x20 && character < 0x7F ? std::string(1, static_cast<char>(character))
                                                 : std::string();
  // The C library's wide characters are Unicode code points (__STDC_ISO_10646__).
  const auto wide = static_cast<wchar_t>(character);
  const locale_t previous = uselocale(users);
  std::string bytes;
  if (wcwidth(wide) == 1) {
    char buffer[MB_LEN_MAX];
    std::mbstate_t state{};
    const size_t length = wcrtomb(buffer, wide, &state);
    if (length != static_cast<size_t>(-1)) bytes.assign(buffer, length);
  }
  uselocale(previous);
  return bytes;
}

}  // namespace murvex
