// --display: auto takes the window where a desktop is reachable, else the terminal, else none;
// a display asked for by name that cannot start ends the program with the graphics library's
// error.
#include <gtest/gtest.h>

#include "support/desktop_test.h"
#include "support/piped_process.h"
#include "support/pty_process.h"
#include "support/x_window.h"

namespace murvex::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr seconds kPatience{10};
constexpr char kBgiError[] = "BGI Error: Graphics not initialized (use InitGraph)";

bool ChartOnTheTerminal(const VtermScreen& screen) {
  return screen.AlternateScreen() && screen.Contains("Current Time:");
}

class DisplayChoiceOnADesktop : public WindowTest {};

TEST_F(DisplayChoiceOnADesktop, AutoTakesTheWindowWhereADesktopIsReachable) {
  PtyProcess run(OnTheDesktop());
  XWindowClient x(server.Display());
  EXPECT_TRUE(x.WaitForWindow(ChartWindowTitle(), kPatience).has_value()) << "no window came";
  ASSERT_TRUE(run.WaitForRawMode(kPatience));
  run.Pump(milliseconds(300));
  EXPECT_FALSE(run.Screen().AlternateScreen()) << "the terminal showed the chart as well";
  run.Send("x");
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0}));
}

TEST(DisplayChoice, AutoTakesTheTerminalWithoutADesktop) {
  PtyOptions options;  // DISPLAY and WAYLAND_DISPLAY unset
  options.separate_errors = true;
  PtyProcess run(options);
  ASSERT_TRUE(run.WaitUntil(ChartOnTheTerminal, kPatience)) << run.Screen().Dump();
  run.Send("x");
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0}));
  EXPECT_EQ(run.Errors(), "") << "without a desktop the terminal is no fallback to remark on";
}

// A desktop announced but not reachable (a stale DISPLAY over SSH): the terminal, and a line
// saying why there is no window.
TEST(DisplayChoice, AutoFallsBackToTheTerminalWhenTheDesktopCannotBeReached) {
#ifndef MURVEX_WITH_WINDOW
  GTEST_SKIP() << "built without the window (MURVEX_WITH_WINDOW=OFF)";
#endif
  PtyOptions options;
  options.environment["DISPLAY"] = ":59999";  // no server there
  options.environment["SDL_VIDEODRIVER"] = "x11";
  options.separate_errors = true;
  PtyProcess run(options);
  ASSERT_TRUE(run.WaitUntil(ChartOnTheTerminal, kPatience)) << run.Screen().Dump();
  EXPECT_NE(run.Errors().find("murvex: cannot show the chart in a window: "), std::string::npos)
      << run.Errors();
  run.Send("x");
  ASSERT_TRUE(run.WaitForExit(kPatience).has_value());
}

// With no driver named, SDL would fall back to a window of its own that nobody sees (offscreen):
// that is no window, so auto goes on to the terminal and a window asked for fails.
TEST(DisplayChoice, AnUnreachableDesktopIsNoWindowEvenWithoutANamedDriver) {
#ifndef MURVEX_WITH_WINDOW
  GTEST_SKIP() << "built without the window (MURVEX_WITH_WINDOW=OFF)";
#endif
  PtyOptions options;
  options.environment["DISPLAY"] = ":59999";  // no server there
  options.unset_environment = {"NO_COLOR", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  options.separate_errors = true;
  {
    PtyProcess run(options);
    ASSERT_TRUE(run.WaitUntil(ChartOnTheTerminal, kPatience)) << run.Screen().Dump();
    EXPECT_NE(run.Errors().find("murvex: cannot show the chart in a window: "), std::string::npos)
        << run.Errors();
    run.Send("x");
    ASSERT_TRUE(run.WaitForExit(kPatience).has_value());
  }
  options.arguments = {"--display=window"};
  PtyProcess run(options);
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value()) << "waited for a key under a window nobody sees";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 1})) << Describe(*status);
  EXPECT_TRUE(run.Screen().Contains(kBgiError)) << run.Screen().Dump();
}

// An X desktop without Wayland: SDL is not sent to look for a compositor, whose library would
// complain on standard error (XDG_RUNTIME_DIR) where nothing is wrong.
TEST_F(DisplayChoiceOnADesktop, AnXDesktopWithoutWaylandSaysNothingOnStandardError) {
  PtyOptions options = OnTheDesktop({"--display=window"});
  options.unset_environment.insert(options.unset_environment.end(),
                                   {"SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"});
  options.separate_errors = true;
  PtyProcess run(options);
  XWindowClient x(server.Display());
  ASSERT_TRUE(x.WaitForWindow(ChartWindowTitle(), kPatience).has_value()) << "no window came";
  ASSERT_TRUE(run.WaitForRawMode(kPatience));
  run.Send("x");
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0}));
  EXPECT_EQ(run.Errors(), "");
}

TEST(DisplayChoice, AutoShowsNothingWhenTheOutputIsNoTerminal) {
  PipedResult result = RunPiped({}, "x");
  ASSERT_TRUE(result.status.has_value());
  EXPECT_EQ(*result.status, (ExitStatus{.exited = true, .code = 0}));
  EXPECT_EQ(result.output.find('\x1b'), std::string::npos) << "no terminal sequences";
  EXPECT_NE(result.output.find("You were in MURVEX for"), std::string::npos) << result.output;
  EXPECT_EQ(result.errors, "");
}

// `murvex | less` at a terminal without a desktop: nothing can show the chart, so one line says
// so and names --display before the program waits; a key typed at the terminal ends it.
TEST(DisplayChoice, AutoSaysSoWhenNothingShowsTheChartToSomeoneAtATerminal) {
  PtyOptions options;  // no desktop
  options.binary = "/bin/sh";
  options.arguments = {"-c", "\"$0\" | cat", MURVEX_BINARY};
  options.separate_errors = true;
  PtyProcess run(options);
  ASSERT_EQ(run.StartError(), "");
  const std::string line =
      "murvex: no desktop, and standard output is not a terminal: the chart is not shown; any "
      "key ends it (see --display)\n";
  ASSERT_TRUE(run.WaitUntil([&](const VtermScreen&) { return run.Errors() == line; }, kPatience))
      << run.Errors();
  run.Send("x");
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0}));
  EXPECT_TRUE(run.Screen().Contains("You were in MURVEX for")) << run.Screen().Dump();
  EXPECT_EQ(run.Errors(), line);
}

// The failure of the graphics library: its line on standard output, exit code 1, and why on
// standard error.
TEST(DisplayChoice, ADisplayAskedForThatCannotStartEndsWithTheBgiError) {
  {
    PtyOptions options;  // no desktop
    options.arguments = {"--display=window"};
    options.separate_errors = true;
    PtyProcess run(options);
    auto status = run.WaitForExit(kPatience);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 1})) << Describe(*status);
    EXPECT_TRUE(run.Screen().Contains(kBgiError)) << run.Screen().Dump();
    EXPECT_NE(run.Errors().find("murvex: cannot show the chart in a window: "), std::string::npos)
        << run.Errors();
    EXPECT_FALSE(run.Screen().Contains("You were in MURVEX"));
  }
  {
    PipedResult result = RunPiped({"--display=terminal"}, "x");
    ASSERT_TRUE(result.status.has_value());
    EXPECT_EQ(*result.status, (ExitStatus{.exited = true, .code = 1}));
    EXPECT_EQ(result.output, std::string(kBgiError) + "\n");
    EXPECT_EQ(result.errors,
              "murvex: cannot show the chart on the terminal: standard output is not a terminal\n");
  }
}

}  // namespace
}  // namespace murvex::testing
