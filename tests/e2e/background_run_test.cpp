// A run started as a background job (`murvex ... &`) leaves the terminal to the shell: it sets no
// terminal modes, so it is never stopped for them, and it reads no keys, so a key wait ends at
// once as at the end of input.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/pty_process.h"
#include "support/surface_picture.h"

namespace murvex::testing {
namespace {

using std::chrono::seconds;

constexpr seconds kPatience{10};

TEST(BackgroundRun, WritesTheSnapshotWithoutStoppingOrTouchingTheTerminal) {
  const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) /
                                     ("murvex-background-" + std::to_string(getpid()) + ".png");
  PtyOptions options;
  options.arguments = {"--display=none", "--snapshot=" + path.string(), "/w"};
  options.foreground = false;
  PtyProcess run(options);
  ASSERT_EQ(run.StartError(), "");
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value()) << "did not end (stopped for the terminal?)";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0})) << Describe(*status);
  EXPECT_TRUE(SameSettings(run.SettingsNow(), run.SettingsAtStart()))
      << "found " << DescribeSettings(run.SettingsAtStart()) << ", left "
      << DescribeSettings(run.SettingsNow());
  EXPECT_TRUE(run.Screen().Contains("You were in MURVEX for")) << run.Screen().Dump();
  std::string error;
  const RgbImage image = ReadPng(path.string(), error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(image.width, 640);
  std::filesystem::remove(path);
}

// What a run writes on a terminal whose foreground is another's: no sequence at all (no clear,
// no alternate screen, no cursor or colour), only the report as one plain line.
void ExpectOnlyAPlainReport(const std::string& written, const PtyProcess& run) {
  EXPECT_EQ(written.find('\x1b'), std::string::npos)
      << "drew or cleared: " << written.size() << " bytes";
  EXPECT_NE(written.find("You were in MURVEX for"), std::string::npos) << written;
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
  EXPECT_TRUE(run.Screen().Contains("shell prompt $")) << run.Screen().Dump();
}

// `murvex &` next to the shell, or next to another murvex in the foreground: the screen stays
// theirs.
TEST(BackgroundRun, StartedInTheBackgroundItDrawsAndClearsNothing) {
  for (const char* display : {"--display=terminal", "--display=none"}) {
    SCOPED_TRACE(display);
    PtyOptions options;
    options.arguments = {display};
    options.foreground = false;
    PtyProcess run(options);
    ASSERT_EQ(run.StartError(), "");
    run.ForeignOutput("shell prompt $ ");
    auto status = run.WaitForExit(kPatience);
    ASSERT_TRUE(status.has_value()) << "did not end";
    EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0})) << Describe(*status);
    ExpectOnlyAPlainReport(run.Output(), run);
    EXPECT_TRUE(SameSettings(run.SettingsNow(), run.SettingsAtStart()));
  }
}

// kill -TSTP, then bg: the job goes on in the background and ends without taking the screen
// again or clearing the shell's prompt.
TEST(BackgroundRun, SentToTheBackgroundItDrawsAndClearsNothingMore) {
  PtyOptions options;
  options.arguments = {"--display=terminal"};
  options.shell_takes_the_terminal_at_a_stop = true;
  PtyProcess run(options);
  ASSERT_EQ(run.StartError(), "");
  ASSERT_TRUE(run.WaitForText("Current Time:", kPatience)) << run.Screen().Dump();
  run.Signal(SIGTSTP);
  ASSERT_TRUE(run.WaitForStopped(true, kPatience)) << "did not stop";
  run.Pump(std::chrono::milliseconds(100));
  const size_t stopped_at = run.Output().size();
  run.ForeignOutput("shell prompt $ ");
  run.Signal(SIGCONT);
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value()) << "did not end";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0})) << Describe(*status);
  ExpectOnlyAPlainReport(run.Output().substr(stopped_at), run);
  EXPECT_TRUE(SameSettings(run.SettingsNow(), run.SettingsAtStart()));
}

}  // namespace
}  // namespace murvex::testing
