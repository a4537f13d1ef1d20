// Paths and words from outside are shown with their control characters escaped: C0 and DEL
// always, and the C1 controls as the locale's character set spells them.
#include "platform/characters/printable.h"

#include <gtest/gtest.h>

namespace murvex::testing {
namespace {

TEST(Printable, EscapesControlCharactersAndKeepsTheRest) {
  // Backslash itself is doubled, so a shown \n came from a newline and not from a typed backslash
  // and n. The NUL case gives its length, 5, because a plain literal would end the string at the
  // NUL.
  const struct {
    std::string in, shown;
  } cases[] = {
      {"/mnt/usb", "/mnt/usb"},
      {"", ""},
      {"/mnt/a\nb", "/mnt/a\\nb"},
      {"tab\there\r", "tab\\there\\r"},
      {"\x1b[2J", "\\e[2J"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
      {"C:\\DOS", "C:\\\\DOS"},
  };
  for (const auto& c : cases) {
    // Both flags must give the same text, since bytes below 0x80 mean the same in UTF-8 and in the
    // single-byte sets.
    EXPECT_EQ(Printable(c.in, true), c.shown) << c.shown;
    EXPECT_EQ(Printable(c.in, false), c.shown) << c.shown;
  }
}

// A name that would set the window's title through OSC (U+009D ... U+009C) in either encoding.
TEST(Printable, EscapesC1ControlsAndMalformedBytesAsTheCharacterSetNeedsIt) {
  // Some literals are split after a hex escape because the escape would otherwise swallow the
  // digits that follow, as in \x9d and 0.
  const struct {
    std::string in, utf8, single_byte;
  } cases[] = {
      {"\xc2\x9d"
       "0;TITLE\xc2\x9c",
       "\\xc2\\x9d0;TITLE\\xc2\\x9c", "\xc2\\x9d0;TITLE\xc2\\x9c"},
      {"raw\x9b"
       "2J",
       "raw\\x9b2J", "raw\\x9b2J"},
      {"\xc2\x80\xc2\x9f\xc2\xa0", "\\xc2\\x80\\xc2\\x9f\xc2\xa0", "\xc2\\x80\xc2\\x9f\xc2\xa0"},
      {"/media/\xc3\x9c \xe2\x82\xac", "/media/\xc3\x9c \xe2\x82\xac",
       "/media/\xc3\\x9c \xe2\\x82\xac"},
      {"latin1-\xe9t\xe9", "latin1-\\xe9t\\xe9", "latin1-\xe9t\xe9"},
      {"cut\xe2\x82", "cut\\xe2\\x82", "cut\xe2\\x82"},
      {"overlong\xc0\xaf", "overlong\\xc0\\xaf", "overlong\xc0\xaf"},
  };
  for (const auto& c : cases) {
    // As UTF-8, C2 9D is one C1 control and both bytes are escaped, while C2 A0 lies just past the
    // range and stays. Bytes that form no valid sequence are escaped one by one: a lone E9, the
    // cut E2 82, the overlong C0 AF.
    EXPECT_EQ(Printable(c.in, true), c.utf8) << c.utf8;
    // As single bytes, each is judged alone and only 80 to 9F are escaped, so of E2 82 AC just the
    // 82 changes.
    EXPECT_EQ(Printable(c.in, false), c.single_byte) << c.single_byte;
  }
}

TEST(Printable, TheLocaleVariablesChooseTheCharacterSetAsTheCLibraryDoes) {
  // LC_ALL goes before LC_CTYPE and that before LANG. An empty value counts as unset, so "" passes
  // the choice on to C.UTF-8, but "C" in LC_ALL decides against a UTF-8 LANG.
  const struct {
    const char *lc_all, *lc_ctype, *lang;
    bool utf8;
  } cases[] = {
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "C", false},
      {nullptr, nullptr, "en_US.UTF-8", true},
      {nullptr, nullptr, "de_DE.utf8", true},
      {"C", nullptr, "en_US.UTF-8", false},
      {"", "C.UTF-8", "POSIX", true},
      {nullptr, "de_DE.ISO-8859-1", "en_US.UTF-8", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LocaleIsUtf8(c.lc_all, c.lc_ctype, c.lang), c.utf8)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

}  // namespace
}  // namespace murvex::testing
