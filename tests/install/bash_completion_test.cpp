// The bash completion, typed into a real interactive bash in a terminal: what a Tab makes of a
// partly typed murvex command line.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "platform/options/platform_options.h"
#include "platform/options/usage_text.h"
#include "support/piped_process.h"
#include "support/pty_process.h"

namespace murvex::testing {
namespace {

using std::chrono::seconds;

// bash reading a terminal, no start-up files, the completion loaded, a plain prompt.
PtyOptions Bash() {
  PtyOptions options;
  options.binary = "/bin/bash";
  options.arguments = {"--norc", "--noprofile", "-i"};
  options.environment["PS1"] = "$ ";
  options.environment["INPUTRC"] = "/dev/null";
  options.columns = 100;
  return options;
}

// What is before the cursor on its row (columns and rows count from 1).
std::string BeforeCursor(const VtermScreen& screen) {
  return screen.Text(1, screen.CursorRow(), screen.CursorColumn() - 1);
}

// Sources the completion and waits for bash to have done it (the sum is shown only then) and to
// read the next line itself: keys typed before then would be echoed by the terminal instead.
bool LoadCompletion(PtyProcess& bash) {
  bash.Send("source '" MURVEX_SOURCE_DIR "/data/murvex.bash-completion'; echo $((6*7))loaded\n");
  return bash.WaitUntil(
      [](const VtermScreen& screen) {
        return screen.Contains("42loaded") &&
               screen.RowText(screen.CursorRow() - 1) == "42loaded" && BeforeCursor(screen) == "$ ";
      },
      seconds(10));
}

struct CompletionCase {
  const char* typed;     // before the Tab
  const char* expected;  // the command line after it
};
void PrintTo(const CompletionCase& c, std::ostream* out) { *out << c.typed; }

class BashCompletion : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(BashCompletion, ATabCompletesTheWord) {
  const CompletionCase& c = GetParam();
  PtyProcess bash(Bash());
  ASSERT_EQ(bash.StartError(), "");
  ASSERT_TRUE(LoadCompletion(bash)) << bash.Screen().Dump();
  // The '#' typed after the Tab shows where the Tab left the line, also where it changed nothing.
  bash.Send(std::string(c.typed) + "\t#");
  const std::string expected = std::string("$ ") + c.expected + "#";
  EXPECT_TRUE(bash.WaitUntil(
      [&](const VtermScreen& screen) { return BeforeCursor(screen) == expected; }, seconds(10)))
      << "after \"" << c.typed << "\\t\":\n"
      << bash.Screen().Dump();
}

INSTANTIATE_TEST_SUITE_P(
    Completion, BashCompletion,
    ::testing::Values(
        CompletionCase{"murvex --disp", "murvex --display="},
        CompletionCase{"murvex --display=te", "murvex --display=terminal "},
        CompletionCase{"murvex c: --display=n", "murvex c: --display=none "},
        CompletionCase{"murvex --ver", "murvex --version "},
        CompletionCase{"murvex --te", "murvex --terminal-graphics="},
        CompletionCase{"murvex --terminal-graphics=si", "murvex --terminal-graphics=sixel "},
        CompletionCase{"murvex --j", "murvex --json "},
        CompletionCase{"murvex --drive=d", "murvex --drive=d:"},
        CompletionCase{"murvex --drive=C:/us", "murvex --drive=C:/usr/"},
        CompletionCase{"murvex --snapshot=/et", "murvex --snapshot=/etc/"},
        CompletionCase{"murvex --b", "murvex --bytes "},
        CompletionCase{"murvex --al", "murvex --all "},
        // A value as the next word.
        CompletionCase{"murvex --display n", "murvex --display none "},
        CompletionCase{"murvex --terminal-graphics bl", "murvex --terminal-graphics blocks "},
        CompletionCase{"murvex --drive d", "murvex --drive d:"},
        CompletionCase{"murvex --drive C:/us", "murvex --drive C:/usr/"},
        CompletionCase{"murvex --snapshot /et", "murvex --snapshot /etc/"},
        CompletionCase{"murvex C", "murvex C: "}, CompletionCase{"murvex /m", "murvex /m "},
        // After a bare -- no word is an option.
        CompletionCase{"murvex -- --he", "murvex -- --he"}),
    [](const auto& param_info) { return "Case" + std::to_string(param_info.index); });

// Where more than one word fits, a second Tab lists them.
TEST(BashCompletion, ASecondTabListsTheChoices) {
  PtyProcess bash(Bash());
  ASSERT_EQ(bash.StartError(), "");
  ASSERT_TRUE(LoadCompletion(bash)) << bash.Screen().Dump();
  bash.Send("murvex \t\t");
  EXPECT_TRUE(bash.WaitUntil(
      [](const VtermScreen& screen) {
        const std::string list = screen.RowText(screen.CursorRow() - 1);
        for (const char* word : {"a:", "b:", "c:", "d:", "e:", "/m", "/w"}) {
          if (list.find(word) == std::string::npos) return false;
        }
        return true;
      },
      seconds(10)))
      << bash.Screen().Dump();
  bash.Send("\x15murvex --d\t\t");
  EXPECT_TRUE(bash.WaitUntil(
      [](const VtermScreen& screen) {
        const std::string list = screen.RowText(screen.CursorRow() - 1);
        return list.find("--drive=") != std::string::npos &&
               list.find("--drives") != std::string::npos &&
               list.find("--display=") != std::string::npos;
      },
      seconds(10)))
      << bash.Screen().Dump();
}

// The completion offers every option --help names, and nothing else: "-" then Tab lists them.
TEST(BashCompletion, OffersEveryOptionOfTheHelp) {
  std::set<std::string> help = {"--"};
  const std::regex option(R"((^|[ ,])(--?[a-zA-Z][a-z-]*=?))");
  std::istringstream lines(UsageText());
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("  -")) continue;
    const std::string names = line.substr(0, line.find("  ", 2));
    for (std::sregex_iterator at(names.begin(), names.end(), option), end; at != end; ++at) {
      help.insert((*at)[2]);
    }
  }
  PipedResult run = RunPiped({"-c", "source '" MURVEX_SOURCE_DIR "/data/murvex.bash-completion'; "
                                    "COMP_LINE='murvex -'; COMP_POINT=8; COMP_WORDS=(murvex -); "
                                    "COMP_CWORD=1; _murvex; printf '%s\\n' \"${COMPREPLY[@]}\""},
                             {}, seconds(10), "/bin/bash");
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(run.errors, "");
  std::set<std::string> offered;
  std::istringstream words(run.output);
  for (std::string word; std::getline(words, word);) offered.insert(word);
  EXPECT_EQ(offered, help);
}

}  // namespace
}  // namespace murvex::testing
