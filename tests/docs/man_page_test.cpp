// The man page: well-formed for groff, and it names every option that --help names.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/options/usage_text.h"
#include "support/piped_process.h"

namespace murvex::testing {
namespace {

// A file that can't be opened yields an empty string, not an error, so callers must check the
// result before relying on it.
std::string ManPage() {
  std::ifstream file(MURVEX_SOURCE_DIR "/docs/murvex.1");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(ManPage, GroffReadsItWithoutAWarning) {
  if (std::string(GROFF_COMMAND).empty()) GTEST_SKIP() << "groff is not installed (groff-base)";
  // -z suppresses the formatted page, leaving only the diagnostics that -ww turns on in full.
  PipedResult run = RunPiped({"-man", "-ww", "-z", MURVEX_SOURCE_DIR "/docs/murvex.1"}, {},
                             std::chrono::seconds(30), GROFF_COMMAND);
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = 0}));
  EXPECT_EQ(run.errors, "");
}

// Every option of --help ("-h, --help", "--drive=L:PATH") is in the man page, as groff spells it.
TEST(ManPage, NamesEveryOptionOfTheHelp) {
  const std::string page = ManPage();
  ASSERT_FALSE(page.empty());
  const std::string usage = UsageText();
  // Group 2 is the bare option: "--drive=L:PATH" gives "--drive", since "=" ends the match.
  const std::regex option(R"((^|[ ,])(--?[a-zA-Z][a-z-]*))");
  int found = 0;
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("  -")) continue;
    // The search starts past the two-space indent, so the next double space ends the names and
    // drops the description.
    const std::string names = line.substr(0, line.find("  ", 2));
    for (std::sregex_iterator at(names.begin(), names.end(), option), end; at != end; ++at) {
      std::string spelled = (*at)[2];
      // "--help" becomes "\-\-help". Each replacement moves the hyphen one place right, so
      // resuming at dash + 1 would find it again forever.
      for (size_t dash = spelled.find('-'); dash != std::string::npos;
           dash = spelled.find('-', dash + 2)) {
        spelled.replace(dash, 1, "\\-");
      }
      EXPECT_NE(page.find(spelled), std::string::npos) << (*at)[2] << " is not in the man page";
      ++found;
    }
  }
  // Without this floor, a changed help layout that matches nothing would pass.
  EXPECT_GE(found, 8) << "the options of --help were not read";
}

// The exit statuses, one entry each.
TEST(ManPage, ListsEveryExitStatus) {
  const std::string page = ManPage();
  const size_t section = page.find(".SH EXIT STATUS");
  ASSERT_NE(section, std::string::npos);
  // Searching from section + 1 skips this heading itself; for a last section, npos makes substr
  // run to the end.
  const std::string statuses = page.substr(section, page.find(".SH", section + 1) - section);
  for (const char* status : {".B 0\n", ".B 1\n", ".B 2\n", ".B 3\n", ".BI 128+ n\n"}) {
    EXPECT_NE(statuses.find(status), std::string::npos) << status;
  }
}

}  // namespace
}  // namespace murvex::testing
