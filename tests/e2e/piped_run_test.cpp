// The built program run from a script: options, exit codes, and standard input that ends.
#include <gtest/gtest.h>

#include "platform/options/platform_options.h"
#include "platform/options/usage_text.h"
#include "platform/posix/free_space.h"
#include "support/piped_process.h"
#include "support/private_mounts.h"

namespace murvex::testing {
namespace {

const ExitStatus kExit0{.exited = true, .code = 0};

TEST(PipedRun, HelpAndVersionPrintAndExitZero) {
  PipedResult help = RunPiped({"--help", "c:"});
  ASSERT_TRUE(help.status.has_value());
  EXPECT_EQ(*help.status, kExit0);
  EXPECT_EQ(help.output, UsageText());
  EXPECT_EQ(help.errors, "");

  PipedResult version = RunPiped({"--version"});
  ASSERT_TRUE(version.status.has_value());
  EXPECT_EQ(*version.status, kExit0);
  EXPECT_EQ(version.output, VersionText());
  EXPECT_TRUE(version.output.starts_with("murvex 1.")) << version.output;
}

TEST(PipedRun, MalformedOptionIsOneLineOnStandardErrorAndExitTwo) {
  for (const char* option : {"--drive=F:/", "--display=tv", "--snapshot="}) {
    PipedResult run = RunPiped({"c:", option});
    ASSERT_TRUE(run.status.has_value()) << option;
    EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = 2})) << option;
    EXPECT_EQ(run.output, "") << option;
    ASSERT_FALSE(run.errors.empty()) << option;
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
    EXPECT_NE(run.errors.find(option), std::string::npos) << run.errors;
  }
}

// What a command line ends with: the exit status and exactly what is said where.
TEST(PipedRun, CommandLineTable) {
  struct Case {
    std::vector<std::string> arguments;
    int code;
    std::string output;  // "report": the time report of a chart that ran
    std::string errors;
  };
  const std::vector<Case> cases = {
      {{"-h"}, 0, UsageText(), ""},
      {{"c:", "-V"}, 0, VersionText(), ""},
      {{"--bogus"}, 2, "", "murvex: unknown option '--bogus' (see --help)\n"},
      {{"--Help"}, 2, "", "murvex: unknown option '--Help' (see --help)\n"},
      {{"c", "--bogus=1", "--help"}, 2, "", "murvex: unknown option '--bogus=1' (see --help)\n"},
      {{"--help=1"}, 2, "", "murvex: --help takes no value: --help=1 (see --help)\n"},
      {{"--json"}, 2, "", "murvex: --json goes with --drives (see --help)\n"},
      // After "--" our options are DOS words, which the program ignores.
      {{"--display=none", "--", "--help", "-V", "--bogus"}, 0, "report", ""},
      {{"--display=none", "-help", "-x"}, 0, "report", ""},
      // The chart ran and reported; only the snapshot could not be written.
      {{"--display=none", "--snapshot=/nonexistent/x.png"},
       3,
       "report",
       "murvex: cannot write the snapshot /nonexistent/x.png: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& word : c.arguments) line += word + " ";
    PipedResult run = RunPiped(c.arguments, "x");
    ASSERT_TRUE(run.status.has_value()) << line;
    EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = c.code})) << line;
    if (c.output == "report") {
      EXPECT_NE(run.output.find("You were in MURVEX for"), std::string::npos) << line;
    } else {
      EXPECT_EQ(run.output, c.output) << line;
    }
    EXPECT_EQ(run.errors, c.errors) << line;
  }
}

// Without a terminal the screen's rows come out as plain lines, and the end of standard input is
// a key, so that a script never waits.
TEST(PipedRun, EndedInputIsAKeyAndTheReportIsPlainText) {
  PipedResult run = RunPiped({"--display=none", "--", "--unknown", "/w"});
  ASSERT_TRUE(run.status.has_value()) << "waited for a key that never came";
  EXPECT_EQ(*run.status, kExit0);
  ASSERT_EQ(run.output.find('\x1b'), std::string::npos) << "escape sequences in plain output";
  EXPECT_TRUE(run.output.starts_with("         You were in MURVEX for  0 hours,  0 minutes, "))
      << run.output;
  EXPECT_TRUE(run.output.ends_with(" seconds.\n")) << run.output;
  EXPECT_EQ(run.errors, "");
}

TEST(PipedRun, PipedBytesAreTheKeys) {
  // The first key answers the disk prompt, the second ends the chart; the rest is never read.
  PipedResult run = RunPiped({"--display=none", "/w"}, "ab");
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(*run.status, kExit0);
  EXPECT_NE(run.output.find("You were in MURVEX for"), std::string::npos) << run.output;
}

TEST(PipedRun, UnmappedDriveIsInvalid) {
  PipedResult run = RunPiped({"--display=none", "b"});
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(*run.status, kExit0);
  EXPECT_EQ(run.output, std::string(19, ' ') + "Invalid drive given as parameter\n");
}

// A drive on a mount whose server never answers, like a network share that went away: one
// question, one wait, then the message.
TEST(PipedRun, HungDriveIsInvalidAfterOneWait) {
  StuckMount stuck;
  if (!stuck.Error().empty()) GTEST_SKIP() << "no stuck mount to try: " << stuck.Error();
  PipedResult run =
      RunPiped({"--display=none", "--drive=A:" + stuck.Path(), "a:"}, {}, std::chrono::seconds(30));
  ASSERT_TRUE(run.status.has_value()) << "hung with the mount";
  EXPECT_EQ(*run.status, kExit0);
  EXPECT_EQ(run.output, std::string(19, ' ') + "Invalid drive given as parameter\n");
  // Its query's child may still be on its way to the server when the program has ended.
  ASSERT_TRUE(stuck.WaitForMoreThan(0, std::chrono::seconds(30)));
  EXPECT_EQ(stuck.Questions(), 1) << "the size and the free space were asked apart";
}

// A caller that reads the program's output to its end, as `x=$(murvex --drive=A:... a)` does, gets
// it when the program ends, though the query's child is still stuck in the mount.
TEST(PipedRun, AStuckDriveHoldsNothingOfTheCaller) {
  StuckMount stuck;
  if (!stuck.Error().empty()) GTEST_SKIP() << "no stuck mount to try: " << stuck.Error();
  PipedResult run =
      RunPiped({"--display=none", "--drive=A:" + stuck.Path(), "a:"}, {}, std::chrono::seconds(30));
  ASSERT_TRUE(run.status.has_value()) << "hung with the mount";
  EXPECT_EQ(*run.status, kExit0);
  EXPECT_TRUE(run.streams_ended) << "the output stayed open after the program ended";
  EXPECT_EQ(run.output, std::string(19, ' ') + "Invalid drive given as parameter\n");
}

}  // namespace
}  // namespace murvex::testing
