// A key typed into the chart's window reaches the program's key test, as one typed at the terminal.
#include <gtest/gtest.h>

#include "support/desktop_test.h"
#include "support/piped_process.h"
#include "support/pty_process.h"

namespace murvex::testing {
namespace {

using std::chrono::seconds;

constexpr seconds kPatience{10};

// xdotool on the test's X server.
PipedResult XDoTool(const std::string& display, std::vector<std::string> arguments) {
  // Both words go before the caller's: env reads leading NAME=value words as settings and runs the
  // first other word as the command.
  arguments.insert(arguments.begin(), {"DISPLAY=" + display, "xdotool"});
  return RunPiped(arguments, {}, kPatience, "/usr/bin/env");
}

class WindowKeys : public WindowTest {};

TEST_F(WindowKeys, KeyInTheWindowEndsTheChart) {
  PtyProcess run(OnTheDesktop({"--display=window"}));
  ASSERT_EQ(run.StartError(), "");

  // The chart's window: "MURVEX — " and the test's folder, the current drive.
  PipedResult found =
      XDoTool(server.Display(), {"search", "--sync", "--onlyvisible", "--name", "^MURVEX "});
  ASSERT_TRUE(found.status.has_value()) << "no window came";
  std::string window = found.output.substr(0, found.output.find('\n'));
  ASSERT_FALSE(window.empty()) << found.errors;
  run.Pump(std::chrono::milliseconds(200));
  EXPECT_TRUE(run.Running()) << "the chart did not wait:\n" << run.Screen().Dump();

  XDoTool(server.Display(), {"windowfocus", "--sync", window});
  XDoTool(server.Display(), {"key", "--window", window, "space"});
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value()) << "the key did not reach the program";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0}));
  EXPECT_EQ(run.Screen().Text(10, 11, 22), "You were in MURVEX for") << run.Screen().Dump();
}

}  // namespace
}  // namespace murvex::testing
