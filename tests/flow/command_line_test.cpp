// The command line, walked by the real main sequence: which drive is asked for, which scheme is
// installed, and how often the disk prompt appears.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "flow/color_scheme.h"
#include "flow/command_line.h"
#include "support/program_run.h"

namespace murvex::testing {
namespace {

int CountOf(const std::string& haystack, const std::string& needle) {
  int count = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

struct CommandLineCase {
  std::string tail;
  uint8_t drive;
  bool mono;
  int prompts;
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, SelectsDriveSchemeAndPrompts) {
  const CommandLineCase& c = GetParam();
  ScriptedHost host = ExampleHost();
  for (uint8_t drive = 0; drive <= 5; ++drive) host.disks[drive] = Drive(1457664, 1213952);
  // One key for every prompt and one to end the chart.
  host.keys = {{.after_reads = 0, .bytes = std::string(c.prompts + 1, 'k')}};

  ProgramResult result = RunMurvex(host, c.tail);

  EXPECT_EQ(result.exit_code, 0);
  ASSERT_EQ(host.disk_queries.size(), 2u);
  EXPECT_EQ(host.disk_queries[0], c.drive);
  EXPECT_EQ(host.disk_queries[1], c.drive);
  EXPECT_EQ(DriveNumber, c.drive);
  EXPECT_EQ(Scheme, c.mono ? MonoScheme : StandardScheme);
  EXPECT_EQ(CountOf(host.output, "Insert disk and hit any key"), c.prompts);
}

INSTANTIATE_TEST_SUITE_P(
    Parameters, CommandLine,
    ::testing::Values(CommandLineCase{"", 0, false, 0}, CommandLineCase{"   ", 0, false, 0},
                      CommandLineCase{"a:", 1, false, 0}, CommandLineCase{"A:\\", 1, false, 0},
                      CommandLineCase{"b", 2, false, 0}, CommandLineCase{"Data", 4, false, 0},
                      CommandLineCase{"e", 5, false, 0}, CommandLineCase{"f:", 0, false, 0},
                      CommandLineCase{"1", 0, false, 0}, CommandLineCase{"c a", 1, false, 0},
                      CommandLineCase{"c f:", 3, false, 0}, CommandLineCase{"x c", 3, false, 0},
                      CommandLineCase{"x\tc", 3, false, 0}, CommandLineCase{"--foo", 0, false, 0},
                      CommandLineCase{"/mono /m: -m m", 0, false, 0},
                      CommandLineCase{"/m", 0, true, 0}, CommandLineCase{"/M", 0, true, 0},
                      CommandLineCase{"/m c /M /m", 3, true, 0},
                      CommandLineCase{"d /m", 4, true, 0}, CommandLineCase{"/w", 0, false, 1},
                      CommandLineCase{"/W b", 2, false, 1}, CommandLineCase{"/w c /w", 3, false, 2},
                      CommandLineCase{"/wait /w:", 0, false, 0},
                      CommandLineCase{"/w /m", 0, true, 1}),
    [](const auto& info) {
      // The tail itself, with every character a name cannot hold spelled as its code.
      std::string name = "Tail";
      for (unsigned char ch : info.param.tail) {
        name += std::isalnum(ch) ? std::string(1, static_cast<char>(ch))
                                 : "_" + std::to_string(ch) + "_";
      }
      return name + "_" + std::to_string(info.index);
    });

// The prompt keeps testing the keyboard until a key comes; only then does the program go on.
TEST(DiskPrompt, WaitsForAKey) {
  ScriptedHost host = ExampleHost();
  // The key arrives only after many key tests: the prompt must keep polling until then.
  host.keys = {{.after_reads = 50, .bytes = "k"}, {.after_reads = 51, .bytes = "k"}};

  ProgramResult result = RunMurvex(host, "/w");

  EXPECT_EQ(result.exit_code, 0);
  EXPECT_GE(host.input_reads, 50);
  // The disk is asked only once the prompt has its key.
  EXPECT_GE(host.input_reads_at_first_disk_query, 50);
}

// A cursor key at the prompt delivers two characters: the prompt takes the 0 and the scan code is
// still waiting, so the chart ends without a single clock tick.
TEST(DiskPrompt, CursorKeyLeavesItsSecondCharacterWaiting) {
  ScriptedHost host = ExampleHost();
  host.clock_readings = {At(10, 15, 40), At(10, 15, 40), At(10, 15, 41), At(10, 15, 42)};
  host.keys = {{.after_reads = 0, .bytes = "\x1b[A"}};

  ProgramResult result = RunMurvex(host, "/w");

  EXPECT_EQ(result.exit_code, 0);
  // Start time, date line and end time: no reading was taken by the clock.
  EXPECT_EQ(host.clock_reads, 3);
  EXPECT_NE(RowText(result.screen, 11).find("You were in MURVEX for"), std::string::npos);
}

// With two prompts, a cursor key answers both: the second prompt ends at once on the scan code.
TEST(DiskPrompt, CursorKeyAnswersTheNextPromptToo) {
  ScriptedHost host = ExampleHost();
  host.keys = {{.after_reads = 0, .bytes = "\x1bOP"}, {.after_reads = 1000, .bytes = "k"}};

  ProgramResult result = RunMurvex(host, "/w /w");

  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(CountOf(host.output, "Insert disk and hit any key"), 2);
  EXPECT_GE(host.input_reads, 1000);  // the chart waited for the last key
}

}  // namespace
}  // namespace murvex::testing
