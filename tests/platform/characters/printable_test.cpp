// Paths and words from outside are shown with their control characters escaped.
#include "platform/characters/printable.h"

#include <gtest/gtest.h>

namespace murvex::testing {
namespace {

TEST(Printable, EscapesControlCharactersAndKeepsTheRest) {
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
      {"/media/Ünïcode", "/media/Ünïcode"},
  };
  for (const auto& c : cases) EXPECT_EQ(Printable(c.in), c.shown) << c.shown;
}

}  // namespace
}  // namespace murvex::testing
