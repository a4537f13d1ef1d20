// Every way out hands the terminal back as it was found: settings, cursor, attributes.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

#include <memory>

#include "support/pty_process.h"

namespace murvex::testing {
namespace {

using std::chrono::seconds;

constexpr seconds kPatience{10};

// At the disk prompt the program waits for a key, in raw mode.
PtyOptions AtThePrompt() {
  PtyOptions options;
  options.arguments = {"--display=none", "/w"};
  return options;
}

void ExpectHandedBack(PtyProcess& run) {
  EXPECT_TRUE(SameSettings(run.SettingsNow(), run.SettingsAtStart()))
      << "found " << DescribeSettings(run.SettingsAtStart()) << ", left "
      << DescribeSettings(run.SettingsNow());
  EXPECT_TRUE(run.Output().ends_with("\x1b[?25h\x1b[0m"))
      << "the cursor was not shown and the attributes not reset at the end";
}

class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, WhileWaitingHandsTheTerminalBackAndExitsWith128PlusItsNumber) {
  const int signal_number = GetParam();
  auto run = std::make_unique<PtyProcess>(AtThePrompt());
  ASSERT_EQ(run->StartError(), "");
  ASSERT_TRUE(run->WaitForText("Insert disk and hit any key", kPatience));
  ASSERT_TRUE(run->WaitForRawMode(kPatience));

  run->Signal(signal_number);
  auto status = run->WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value()) << "did not end";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 128 + signal_number}))
      << Describe(*status);
  ExpectHandedBack(*run);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT),
                         [](const auto& param_info) {
                           return std::string(sigabbrev_np(param_info.param));
                         });

TEST(TerminalRestore, StopHandsTheTerminalBackAndContinueTakesItAgain) {
  auto run = std::make_unique<PtyProcess>(AtThePrompt());
  ASSERT_TRUE(run->WaitForText("Insert disk and hit any key", kPatience));
  ASSERT_TRUE(run->WaitForRawMode(kPatience));

  run->Signal(SIGTSTP);
  ASSERT_TRUE(run->WaitForStopped(true, kPatience)) << "did not stop";
  EXPECT_TRUE(SameSettings(run->SettingsNow(), run->SettingsAtStart()))
      << "stopped with " << DescribeSettings(run->SettingsNow());

  run->Signal(SIGCONT);
  ASSERT_TRUE(run->WaitForStopped(false, kPatience)) << "did not continue";
  ASSERT_TRUE(run->WaitForRawMode(kPatience)) << "raw mode not taken again";
  run->Send("x");
  run->Send("y");
  auto status = run->WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0}));
  ExpectHandedBack(*run);
}

// While the program was stopped the shell wrote over the disk prompt; back in the foreground the
// prompt is drawn again, and its key still counts.
TEST(TerminalRestore, TheDiskPromptIsDrawnAgainAfterAStop) {
  auto run = std::make_unique<PtyProcess>(AtThePrompt());
  ASSERT_TRUE(run->WaitForText("Insert disk and hit any key", kPatience));
  ASSERT_TRUE(run->WaitForRawMode(kPatience));
  run->Signal(SIGTSTP);
  ASSERT_TRUE(run->WaitForStopped(true, kPatience));
  run->ForeignOutput("\x1b[H\x1b[2J[1]+  Stopped    murvex\r\n$ fg\r\n");
  ASSERT_FALSE(run->Screen().Contains("Insert disk and hit any key"));
  run->Signal(SIGCONT);
  ASSERT_TRUE(run->WaitForText("Insert disk and hit any key", kPatience))
      << "the prompt was not drawn again:\n"
      << run->Screen().Dump();
  EXPECT_EQ(run->Screen().Text(20, 10, 27), "Insert disk and hit any key");
  ASSERT_TRUE(run->WaitForRawMode(kPatience));
  run->Send("x");
  run->Send("y");
  auto status = run->WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0}));
}

// The chart on the terminal itself takes the alternate screen; a signal must give it back too.
TEST(TerminalRestore, SignalDuringTheChartOnTheTerminalLeavesTheAlternateScreen) {
  PtyOptions options;
  options.arguments = {"--display=terminal"};
  PtyProcess run(options);
  auto on_alternate = [](const VtermScreen& screen) { return screen.AlternateScreen(); };
  ASSERT_TRUE(run.WaitUntil(on_alternate, kPatience)) << "the chart never took the screen";
  // The clock line is drawn by the wait loop: the chart is open and waiting for its key.
  ASSERT_TRUE(run.WaitForText("Current Time:", kPatience)) << run.Screen().Dump();
  ASSERT_TRUE(run.WaitForRawMode(kPatience));

  run.Signal(SIGTSTP);
  ASSERT_TRUE(run.WaitForStopped(true, kPatience));
  EXPECT_FALSE(run.Screen().AlternateScreen()) << "stopped on the alternate screen";
  EXPECT_TRUE(run.Screen().CursorVisible());
  run.Signal(SIGCONT);
  ASSERT_TRUE(run.WaitUntil(on_alternate, kPatience)) << "the chart did not come back";

  run.Signal(SIGTERM);
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 128 + SIGTERM})) << Describe(*status);
  EXPECT_FALSE(run.Screen().AlternateScreen());
  ExpectHandedBack(run);
}

// A crash or an abort() skips every exit hook; the terminal is still handed back, and the signal
// then ends the program as it would have (a core, a sanitizer's report).
class CrashSignal : public ::testing::TestWithParam<int> {};

TEST_P(CrashSignal, DuringTheChartHandsTheTerminalBackAndEndsByTheSignal) {
  const int signal_number = GetParam();
  PtyOptions options;
  options.arguments = {"--display=terminal"};
  options.working_directory = ::testing::TempDir();  // where a core would go, if cores are on
  PtyProcess run(options);
  ASSERT_EQ(run.StartError(), "");
  ASSERT_TRUE(run.WaitForText("Current Time:", kPatience)) << run.Screen().Dump();
  ASSERT_TRUE(run.WaitForRawMode(kPatience));

  run.Signal(signal_number);
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value()) << "did not end";
  ExitStatus expected{.exited = false, .code = signal_number};
#ifdef MURVEX_SANITIZED
  // The sanitizer takes the fault signals over: its report then ends the program by abort().
  if (signal_number != SIGABRT) expected.code = SIGABRT;
#endif
  EXPECT_EQ(*status, expected) << Describe(*status);
  EXPECT_FALSE(run.Screen().AlternateScreen());
  ExpectHandedBack(run);
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashSignal, ::testing::Values(SIGABRT, SIGSEGV, SIGBUS, SIGFPE),
                         [](const auto& param_info) {
                           return std::string(sigabbrev_np(param_info.param));
                         });

// A terminal that takes no more output (flow control, a stalled link) must not keep a signal
// from ending the program: the settings come back at once, the restore bytes wait a bounded time.
TEST(TerminalRestore, SignalEndsTheProgramWhileTheTerminalDoesNotRead) {
  PtyOptions options;
  options.arguments = {"--display=terminal"};
  PtyProcess run(options);
  ASSERT_TRUE(run.WaitForText("Current Time:", kPatience)) << run.Screen().Dump();
  ASSERT_TRUE(run.WaitForRawMode(kPatience));

  run.SuspendOutput(true);
  // The clock's next second is written into a terminal that takes nothing.
  ASSERT_TRUE(run.WaitForBlockedWrite(kPatience)) << "the program never waited in a write";
  run.Signal(SIGTERM);
  auto status = run.WaitForExitUnread(kPatience);
  run.SuspendOutput(false);
  ASSERT_TRUE(status.has_value()) << "still waiting for the terminal to read";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 128 + SIGTERM})) << Describe(*status);
  EXPECT_TRUE(SameSettings(run.SettingsNow(), run.SettingsAtStart()))
      << "found " << DescribeSettings(run.SettingsAtStart()) << ", left "
      << DescribeSettings(run.SettingsNow());
}

// The graphics library's own end: a window asked for where there is no desktop.
TEST(TerminalRestore, GraphicsErrorHandsTheTerminalBackWithExitOne) {
  PtyOptions options;
  options.arguments = {"--display=window"};
  options.separate_errors = true;
  PtyProcess run(options);
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 1})) << Describe(*status);
  EXPECT_TRUE(run.Screen().Contains("BGI Error: Graphics not initialized (use InitGraph)"))
      << run.Screen().Dump();
  ExpectHandedBack(run);
}

}  // namespace
}  // namespace murvex::testing
