#include "platform/posix/user_locale.h"

#include <climits>
#include <cstdlib>
#include <cwchar>

#include "platform/characters/printable.h"

namespace murvex {

locale_t CharacterLocale(const char* name, bool names_utf8) {
  const auto none = static_cast<locale_t>(nullptr);
  locale_t locale = newlocale(LC_CTYPE_MASK, name, none);
  if (locale == nullptr && names_utf8) locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", none);
  if (locale == nullptr) locale = newlocale(LC_CTYPE_MASK, "C", none);
  return locale;
}

std::string OneCellCharacterIn(locale_t locale, char32_t character) {
  if (locale == nullptr) return {};
  // The C library's wide characters are Unicode code points (__STDC_ISO_10646__).
  const auto wide = static_cast<wchar_t>(character);
  const locale_t previous = uselocale(locale);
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

std::string OneCellCharacterInUsersLocale(char32_t character) {
  // Made once and kept for the whole run: the environment it was made from does not change.
  static const locale_t users = CharacterLocale(
      "", LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")));
  return OneCellCharacterIn(users, character);
}

}  // namespace murvex
