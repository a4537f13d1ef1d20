// What the C library's locales say of the characters the grid may write: their bytes where the
// codeset holds them and they are one cell wide, nothing otherwise.
#include "platform/posix/user_locale.h"

#include <gtest/gtest.h>

namespace murvex::testing {
namespace {

TEST(UserLocale, WritesACharacterOnlyWhereItIsOneCellWide) {
  struct Case {
    const char* name;  // of the locale
    bool names_utf8;
    char32_t character;
    std::string expected;
  };
  const Case cases[] = {
      {"C.UTF-8", true, U'A', "A"},
      {"C.UTF-8", true, U'▘', "\xE2\x96\x98"},
      {"C.UTF-8", true, U'\U0001FB00', "\xF0\x9F\xAC\x80"},  // a sextant
      {"C.UTF-8", true, U'中', ""},                          // two cells wide
      {"C.UTF-8", true, U'\u0301', ""},                      // a combining accent: none
      {"C.UTF-8", true, U'\a', ""},
      {"C.UTF-8", true, U'\u009B', ""},  // a C1 control
      {"C", false, U'A', "A"},
      {"C", false, U'▘', ""},
      {"POSIX", false, U'é', ""},
      // Not installed here: as the name says, UTF-8 or the C locale.
      {"xx_YY.UTF-8", true, U'▘', "\xE2\x96\x98"},
      {"xx_YY", false, U'▘', ""},
      {"xx_YY", false, U'#', "#"},
  };
  for (const Case& c : cases) {
    const locale_t locale = CharacterLocale(c.name, c.names_utf8);
    ASSERT_NE(locale, static_cast<locale_t>(nullptr)) << c.name;
    EXPECT_EQ(OneCellCharacterIn(locale, c.character), c.expected)
        << c.name << ", U+" << std::hex << static_cast<uint32_t>(c.character);
    freelocale(locale);
  }
}

}  // namespace
}  // namespace murvex::testing
