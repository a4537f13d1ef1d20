// A snapshot that cannot be written, in a terminal: the terminal is handed back first, the
// reason is the last thing on the screen, after the report, and the exit status is 3, whatever
// the file system does (no room, a limit on file size, no answer at all).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "support/private_mounts.h"
#include "support/pty_process.h"

namespace murvex::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

struct FailureCase {
  const char* name;
  const char* target;  // MISSING, LIMITED or STUCK: where the snapshot goes
  std::string reason;
};

class SnapshotFailureRun : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SnapshotFailureRun, HandsTheTerminalBackThenTellsWhy) {
  const FailureCase& c = GetParam();
  const fs::path dir =
      fs::path(::testing::TempDir()) / ("murvex-snapshot-failure-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::unique_ptr<StuckMount> stuck;
  std::string path = (dir / "chart.png").string();
  std::string limits;
  if (std::string(c.target) == "MISSING") {
    path = (dir / "missing" / "chart.png").string();
  } else if (std::string(c.target) == "LIMITED") {
    limits = "ulimit -f 0; ";
  } else {
    stuck = std::make_unique<StuckMount>();
    if (!stuck->Error().empty()) {
      GTEST_SKIP() << "no stuck mount (needs root and FUSE): " << stuck->Error();
    }
    path = stuck->Path() + "/chart.png";
  }
  PtyOptions options;
  options.binary = "/bin/bash";
  options.arguments = {"-c",
                       limits + "exec " + MURVEX_BINARY + " --display=terminal --snapshot=" + path};
  PtyProcess run(options);
  ASSERT_EQ(run.StartError(), "");
  ASSERT_TRUE(run.WaitForText("Current Time:", seconds(10))) << run.Screen().Dump();
  run.Send("x");
  auto status = run.WaitForExit(seconds(10));
  ASSERT_TRUE(status.has_value()) << "did not end: " << run.Screen().Dump();
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 3})) << Describe(*status);
  EXPECT_TRUE(SameSettings(run.SettingsNow(), run.SettingsAtStart()));
  EXPECT_FALSE(run.Screen().AlternateScreen());
  EXPECT_TRUE(run.Screen().CursorVisible());
  // The rows one after the other, without the dump's row numbers or blanks (the dump cuts them
  // at a row's end): a line longer than the screen is wide reads whole again.
  auto without_blanks = [](std::string text) {
    std::erase(text, ' ');
    return text;
  };
  std::string screen;
  {
    std::istringstream rows(run.Screen().Dump());
    for (std::string row; std::getline(rows, row);) screen += row.substr(row.find('|') + 1);
  }
  screen = without_blanks(screen);
  const size_t report = screen.find(without_blanks("You were in MURVEX for"));
  const size_t why =
      screen.find(without_blanks("murvex: cannot write the snapshot " + path + ": " + c.reason));
  ASSERT_NE(report, std::string::npos) << screen;
  ASSERT_NE(why, std::string::npos) << screen;
  EXPECT_LT(report, why) << "the reason is not after the report";
  if (!stuck) {
    EXPECT_TRUE(fs::is_empty(dir)) << "a temporary file was left";
  }
  stuck.reset();
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, SnapshotFailureRun,
    ::testing::Values(FailureCase{"MissingFolder", "MISSING", "No such file or directory"},
                      FailureCase{"LimitOnFileSize", "LIMITED", "File too large"},
                      FailureCase{"MountThatDoesNotAnswer", "STUCK",
                                  "its file system did not answer within 2 s"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace murvex::testing
