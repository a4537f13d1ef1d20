// The README's usage section is the program's own --help text; this keeps the two from drifting.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/options/usage_text.h"

namespace murvex::testing {
namespace {

TEST(Readme, UsageSectionIsTheHelpText) {
  std::ifstream readme(MURVEX_SOURCE_DIR "/README.md");
  ASSERT_TRUE(readme) << "README.md not found";
  std::stringstream text;
  text << readme.rdbuf();
  EXPECT_NE(text.str().find("```text\n" + UsageText() + "```"), std::string::npos)
      << "README.md's usage block differs from --help:\n"
      << UsageText();
}

}  // namespace
}  // namespace murvex::testing
