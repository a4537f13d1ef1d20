// The chart's window on a real X server: what it shows against the --snapshot image, the ways a
// person ends it (a key in the window, a key in the terminal, the close button), and a resize.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "support/desktop_test.h"
#include "support/piped_process.h"
#include "support/private_mounts.h"
#include "support/pty_process.h"
#include "support/surface_picture.h"
#include "support/x_window.h"

namespace murvex::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr seconds kPatience{10};
// The current drive's: every run here shows the test's own folder unless it says otherwise.
const std::string kTitle = ChartWindowTitle();

// The clock line may tick between the screenshot and the snapshot taken as the chart closes: the
// rectangle its erasing reaches is left out of the comparison.
bool InClockLine(int x, int y) { return x >= 130 && x <= 240 && y >= 270 && y <= 290; }

// The window's pixel that shows the picture's pixel (x, y), for a picture at 4:3 filling `area`.
Rgb ShownAt(const RgbImage& window, int left, int top, int width, int height, int x, int y) {
  return window.At(left + (2 * x + 1) * width / (2 * 640), top + (2 * y + 1) * height / (2 * 350));
}

// Zero tolerance: nearest-neighbour scaling shows every pixel of the picture exactly.
::testing::AssertionResult ShowsSnapshot(const RgbImage& window, const RgbImage& snapshot, int left,
                                         int top, int width, int height) {
  if (snapshot.width != 640 || snapshot.height != 350) {
    return ::testing::AssertionFailure()
           << "the snapshot is " << snapshot.width << " x " << snapshot.height;
  }
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (InClockLine(x, y)) continue;
      const Rgb got = ShownAt(window, left, top, width, height, x, y);
      const Rgb want = snapshot.At(x, y);
      if (got != want) {
        WritePng("window_shown.png", window);
        return ::testing::AssertionFailure()
               << "picture pixel (" << x << ", " << y << ") shows " << int{got.r} << ","
               << int{got.g} << "," << int{got.b} << " where the snapshot has " << int{want.r}
               << "," << int{want.g} << "," << int{want.b} << " (window saved as window_shown.png)";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Black until the first picture is presented.
bool ShowsSomething(const RgbImage& image) {
  for (const Rgb& pixel : image.pixels) {
    if (pixel != Rgb{}) return true;
  }
  return false;
}

// The chart is shown before the wait loop draws the clock line for the first time: the whole
// screen is there once the line's label is, in a window of 640 x 480.
bool ShowsTheClockLine(const RgbImage& image) {
  if (image.width != 640 || image.height != 480) return false;
  const Rgb background = image.At(0, 400);
  for (int y = 275; y <= 282; ++y) {
    for (int x = 20; x < 130; ++x) {
      if (ShownAt(image, 0, 0, 640, 480, x, y) != background) return true;
    }
  }
  return false;
}

class WindowRun : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    snapshot_path = std::filesystem::temp_directory_path() /
                    ("murvex_window_" + std::to_string(getpid()) + ".png");
  }
  void TearDown() override { std::filesystem::remove(snapshot_path); }

  std::unique_ptr<PtyProcess> Start(std::vector<std::string> arguments,
                                    bool separate_errors = false) {
    PtyOptions options = OnTheDesktop(std::move(arguments));
    options.separate_errors = separate_errors;
    return std::make_unique<PtyProcess>(options);
  }

  // xdotool types on the test's X server, through its test extension, as a keyboard would.
  void TypeIntoWindow(XWindowClient::WindowId window, const std::string& key) {
    const std::string id = std::to_string(window);
    RunPiped({"DISPLAY=" + server.Display(), "xdotool", "windowfocus", "--sync", id}, {}, kPatience,
             "/usr/bin/env");
    RunPiped({"DISPLAY=" + server.Display(), "xdotool", "key", key}, {}, kPatience, "/usr/bin/env");
  }

  static void ExpectReport(PtyProcess& run) {
    auto status = run.WaitForExit(kPatience);
    ASSERT_TRUE(status.has_value()) << "the chart did not end";
    EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0})) << Describe(*status);
    EXPECT_EQ(run.Screen().Text(10, 11, 22), "You were in MURVEX for") << run.Screen().Dump();
  }

  std::filesystem::path snapshot_path;
};

TEST_F(WindowRun, ShowsWhatTheSnapshotShowsAtFourToThreeAndAKeyEndsIt) {
  auto run = Start({"--display=window", "--snapshot=" + snapshot_path.string()});
  ASSERT_EQ(run->StartError(), "");
  XWindowClient x(server.Display());
  ASSERT_TRUE(x.Connected());
  auto window = x.WaitForWindow(kTitle, kPatience);
  ASSERT_TRUE(window.has_value()) << "no window titled MURVEX came:\n" << run->Screen().Dump();
  auto shown = x.WaitForPicture(*window, ShowsTheClockLine, kPatience);
  ASSERT_TRUE(shown.has_value());
  ASSERT_EQ(shown->width, 640);
  ASSERT_EQ(shown->height, 480);
  ASSERT_TRUE(ShowsTheClockLine(*shown)) << "the clock line never showed";

  TypeIntoWindow(*window, "space");
  ExpectReport(*run);
  EXPECT_FALSE(x.HasWindow(kTitle)) << "the window closed with the graphics screen";
  std::string error;
  const RgbImage snapshot = ReadPng(snapshot_path.string(), error);
  ASSERT_EQ(error, "");
  EXPECT_TRUE(ShowsSnapshot(*shown, snapshot, 0, 0, 640, 480));
}

// --watch: the window follows the drive; what it shows of the legend is what the snapshot has
// as the chart closes.
TEST_F(WindowRun, WatchingShowsTheFiguresOfTheDriveAsItFills) {
  PrivateMount disk("tmpfs", "size=8m");
  if (!disk.Error().empty()) GTEST_SKIP() << "no tmpfs to watch: " << disk.Error();
  auto run = Start({"--display=window", "--watch", "--drive=A:" + disk.Path(),
                    "--snapshot=" + snapshot_path.string(), "a"});
  XWindowClient x(server.Display());
  auto window = x.WaitForWindow(ChartWindowTitle("A: " + disk.Path()), kPatience);
  ASSERT_TRUE(window.has_value()) << run->Screen().Dump();
  auto first = x.WaitForPicture(*window, ShowsTheClockLine, kPatience);
  ASSERT_TRUE(first.has_value());
  // The legend's rows, as the window shows them.
  auto legend = [](const RgbImage& image) {
    std::vector<Rgb> rows;
    for (int y = 285; y <= 308; ++y) {
      for (int x = 300; x < 640; ++x) rows.push_back(ShownAt(image, 0, 0, 640, 480, x, y));
    }
    return rows;
  };
  std::ofstream(disk.Path() + "/filler") << std::string(2 << 20, 'x');
  auto filled = x.WaitForPicture(
      *window, [&](const RgbImage& image) { return legend(image) != legend(*first); }, kPatience);
  ASSERT_TRUE(filled.has_value()) << "the window never showed the filled drive";
  TypeIntoWindow(*window, "space");
  ExpectReport(*run);
  std::string error;
  const RgbImage snapshot = ReadPng(snapshot_path.string(), error);
  ASSERT_EQ(error, "");
  std::vector<Rgb> closed;
  for (int y = 285; y <= 308; ++y) {
    for (int x = 300; x < 640; ++x) closed.push_back(snapshot.At(x, y));
  }
  EXPECT_EQ(legend(*filled), closed);
}

// The window's title names the drive its chart is of, as --drives names it: the letter and its
// folder, the folder alone for the current drive (every other test here looks for that).
TEST_F(WindowRun, TheTitleNamesTheDrive) {
  auto run = Start({"--display=window", "c"});
  XWindowClient x(server.Display());
  auto window = x.WaitForWindow("MURVEX \u2014 C: /", kPatience);
  ASSERT_TRUE(window.has_value()) << run->Screen().Dump();
  EXPECT_FALSE(x.HasWindow(kTitle));
  ASSERT_TRUE(x.RequestClose(*window));
  ExpectReport(*run);
}

// What a window manager's close button does ends the chart as a key does.
TEST_F(WindowRun, ClosingTheWindowEndsTheChartWithTheReport) {
  auto run = Start({"--display=window"});
  XWindowClient x(server.Display());
  auto window = x.WaitForWindow(kTitle, kPatience);
  ASSERT_TRUE(window.has_value());
  ASSERT_TRUE(x.WaitForPicture(*window, ShowsSomething, kPatience).has_value());
  run->Pump(milliseconds(200));
  ASSERT_TRUE(run->Running()) << "the chart did not wait";
  ASSERT_TRUE(x.RequestClose(*window));
  ExpectReport(*run);
}

// Another client destroying the window (xdotool windowclose, a task manager) closes it as the
// close button does: the report, exit 0, nothing about the display on standard error.
TEST_F(WindowRun, AWindowDestroyedByAnotherClientIsAClosedWindow) {
  auto run = Start({"--display=window"}, /*separate_errors=*/true);
  XWindowClient x(server.Display());
  auto window = x.WaitForWindow(kTitle, kPatience);
  ASSERT_TRUE(window.has_value());
  ASSERT_TRUE(x.WaitForPicture(*window, ShowsTheClockLine, kPatience).has_value());
  PipedResult destroy =
      RunPiped({"DISPLAY=" + server.Display(), "xdotool", "windowclose", std::to_string(*window)},
               {}, kPatience, "/usr/bin/env");
  ASSERT_EQ(destroy.status, (ExitStatus{.exited = true, .code = 0})) << destroy.errors;
  ExpectReport(*run);
  EXPECT_EQ(run->Errors(), "");
}

// Mesa's loader, asked to be verbose, writes its notes on standard error as the window starts, as
// libdecor does on Wayland without its plugin. On the terminal that shows the report they are kept
// away; standard error that is a log keeps them.
TEST_F(WindowRun, WhatLibrariesPrintAsTheWindowStartsStaysOffTheTerminal) {
  for (bool errors_to_a_log : {false, true}) {
    SCOPED_TRACE(errors_to_a_log ? "standard error to a pipe" : "standard error the terminal");
    PtyOptions options;
    options.arguments = {"--display=window"};
    options.separate_errors = errors_to_a_log;
    options.environment["DISPLAY"] = server.Display();
    options.environment["SDL_RENDER_DRIVER"] = "opengl";
    options.environment["LIBGL_DEBUG"] = "verbose";
    options.unset_environment = {"NO_COLOR", "WAYLAND_DISPLAY"};
    PtyProcess run(options);
    XWindowClient x(server.Display());
    auto window = x.WaitForWindow(kTitle, kPatience);
    ASSERT_TRUE(window.has_value()) << run.Screen().Dump();
    ASSERT_TRUE(x.WaitForPicture(*window, ShowsTheClockLine, kPatience).has_value());
    TypeIntoWindow(*window, "space");
    ExpectReport(run);
    if (errors_to_a_log) {
      EXPECT_NE(run.Errors().find("libGL"), std::string::npos) << run.Errors();
    } else {
      EXPECT_EQ(run.Output().find("libGL"), std::string::npos) << run.Output();
    }
  }
}

// The processes this test program has as children now (those of its threads too).
std::set<pid_t> ChildrenOfThisProcess() {
  std::set<pid_t> children;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream list(task.path() / "children");
    for (pid_t child = 0; list >> child;) children.insert(child);
  }
  return children;
}

// Where the desktop has no session bus, none is started for the window: anything the run leaves
// behind (libdbus's dbus-launch and dbus-daemon daemonize, and stay) is adopted by this process,
// which takes in orphans for the run.
TEST_F(WindowRun, StartsNoSessionBusAndLeavesNoProcess) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const std::set<pid_t> before = ChildrenOfThisProcess();
  PtyOptions options = OnTheDesktop({"--display=window"});
  options.unset_environment.insert(options.unset_environment.end(),
                                   {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"});
  {
    PtyProcess run(options);
    XWindowClient x(server.Display());
    auto window = x.WaitForWindow(kTitle, kPatience);
    ASSERT_TRUE(window.has_value()) << run.Screen().Dump();
    ASSERT_TRUE(x.WaitForPicture(*window, ShowsTheClockLine, kPatience).has_value());
    TypeIntoWindow(*window, "space");
    ExpectReport(run);
  }
  std::set<pid_t> left = ChildrenOfThisProcess();
  for (const pid_t pid : before) left.erase(pid);
  std::string names;
  for (const pid_t pid : left) {
    std::ifstream command("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(command, name);
    names += " " + name;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  EXPECT_TRUE(left.empty()) << "left behind:" << names;
}

TEST_F(WindowRun, KeysTypedInTheTerminalStillCount) {
  auto run = Start({"--display=window"});
  XWindowClient x(server.Display());
  auto window = x.WaitForWindow(kTitle, kPatience);
  ASSERT_TRUE(window.has_value());
  ASSERT_TRUE(run->WaitForRawMode(kPatience));
  run->Send("x");
  ExpectReport(*run);
}

// Started from a desktop launcher, standard input is at its end or closed: that is no key while
// the window shows the chart, which waits for a key typed into it or for its closing.
struct LauncherCase {
  const char* name;
  const char* input;  // the shell's redirection of standard input
  bool close;         // end by closing the window, else by a key typed into it
};

class WindowFromALauncher : public WindowRun, public ::testing::WithParamInterface<LauncherCase> {};

TEST_P(WindowFromALauncher, WaitsForTheWindowNotForTheInput) {
  const LauncherCase& c = GetParam();
  PtyOptions options;
  options.binary = "/bin/sh";
  options.arguments = {"-c", std::string("exec \"$0\" --display=window ") + c.input, MURVEX_BINARY};
  options.environment["DISPLAY"] = server.Display();
  options.unset_environment = {"NO_COLOR", "WAYLAND_DISPLAY"};
  PtyProcess run(options);
  XWindowClient x(server.Display());
  auto window = x.WaitForWindow(kTitle, kPatience);
  ASSERT_TRUE(window.has_value()) << run.Screen().Dump();
  ASSERT_TRUE(x.WaitForPicture(*window, ShowsTheClockLine, kPatience).has_value());
  // Long enough for the clock to tick: the old fault ended the chart at its first key test.
  run.Pump(milliseconds(1500));
  ASSERT_TRUE(run.Running()) << "the end of the input ended the chart:\n" << run.Screen().Dump();
  if (c.close) {
    ASSERT_TRUE(x.RequestClose(*window));
  } else {
    TypeIntoWindow(*window, "space");
  }
  ExpectReport(run);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, WindowFromALauncher,
    ::testing::Values(LauncherCase{"AtItsEndKeyInTheWindow", "</dev/null", false},
                      LauncherCase{"ClosedKeyInTheWindow", "<&-", false},
                      LauncherCase{"AtItsEndWindowClosed", "</dev/null", true},
                      LauncherCase{"ClosedWindowClosed", "<&-", true}),
    [](const ::testing::TestParamInfo<LauncherCase>& info) { return info.param.name; });

// A wider window shows the picture at 4:3 in its middle, black bars beside it, and a smaller one
// the whole picture scaled down.
TEST_F(WindowRun, AResizedWindowRedrawsThePictureLetterboxed) {
  auto run = Start({"--display=window", "--snapshot=" + snapshot_path.string()});
  XWindowClient x(server.Display());
  auto window = x.WaitForWindow(kTitle, kPatience);
  ASSERT_TRUE(window.has_value());
  ASSERT_TRUE(x.WaitForPicture(*window, ShowsSomething, kPatience).has_value());

  x.Resize(*window, 1000, 480);
  // The picture's top row is the chart's background; the bars beside it are black. Until the
  // program draws again the window may show its old pixels anywhere.
  auto letterboxed = [](const RgbImage& image) {
    return image.width == 1000 && image.height == 480 && image.At(179, 0) == Rgb{} &&
           image.At(180, 0) != Rgb{} && image.At(819, 0) != Rgb{} && image.At(820, 0) == Rgb{};
  };
  auto wide = x.WaitForPicture(*window, letterboxed, kPatience);
  ASSERT_TRUE(wide.has_value());
  ASSERT_TRUE(letterboxed(*wide)) << "the picture was not drawn again in the middle";

  x.Resize(*window, 320, 240);
  auto scaled_down = [](const RgbImage& image) {
    return image.width == 320 && image.height == 240 && image.At(0, 0) != Rgb{} &&
           image.At(319, 239) != Rgb{};
  };
  auto small = x.WaitForPicture(*window, scaled_down, kPatience);
  ASSERT_TRUE(small.has_value());
  ASSERT_TRUE(scaled_down(*small)) << "the picture was not drawn again to fit";
  run->Send("x");
  ExpectReport(*run);

  std::string error;
  const RgbImage snapshot = ReadPng(snapshot_path.string(), error);
  ASSERT_EQ(error, "");
  EXPECT_TRUE(ShowsSnapshot(*wide, snapshot, 180, 0, 640, 480));
  // Scaled to half, every other pixel shows; the picture's corners are all there.
  for (auto [x_at, y_at] : {std::pair{2, 2}, {317, 2}, {2, 237}, {317, 237}}) {
    const Rgb want = snapshot.At(x_at * 2, y_at * 350 / 240);
    EXPECT_EQ(small->At(x_at, y_at), want) << "(" << x_at << ", " << y_at << ")";
  }
}

// The X server goes away under the window: the program's own error, exit 1, and the terminal
// handed back as it was found, not left raw by Xlib's exit.
TEST_F(WindowRun, ALostDisplayEndsWithExitOneAndTheTerminalHandedBack) {
  auto run = Start({"--display=window"}, /*separate_errors=*/true);
  {
    XWindowClient x(server.Display());
    auto window = x.WaitForWindow(kTitle, kPatience);
    ASSERT_TRUE(window.has_value());
    ASSERT_TRUE(x.WaitForPicture(*window, ShowsSomething, kPatience).has_value());
  }
  ASSERT_TRUE(run->WaitForRawMode(kPatience));
  server.Kill();
  auto status = run->WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value()) << "lived on without its display";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 1})) << Describe(*status);
  EXPECT_TRUE(SameSettings(run->SettingsNow(), run->SettingsAtStart()))
      << "found " << DescribeSettings(run->SettingsAtStart()) << ", left "
      << DescribeSettings(run->SettingsNow());
  EXPECT_NE(run->Errors().find("murvex: the display was lost while it showed the chart"),
            std::string::npos)
      << run->Errors();
}

// Resident memory of a process, in kilobytes; 0 when it cannot be read.
long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return 0;
}

// Without a window manager nothing keeps a client from making the window as large as X allows;
// the program takes it back to eight times the picture rather than filling memory with pixels.
TEST_F(WindowRun, AHugeResizeIsTakenBackToTheLargestSize) {
  auto run = Start({"--display=window"});
  XWindowClient x(server.Display());
  auto window = x.WaitForWindow(kTitle, kPatience);
  ASSERT_TRUE(window.has_value());
  ASSERT_TRUE(x.WaitForPicture(*window, ShowsSomething, kPatience).has_value());

  x.Resize(*window, 32767, 32767);
  auto within = [&](const VtermScreen&) {
    auto size = x.SizeOf(*window);
    return size && size->first <= 8 * 640 && size->second <= 8 * 480;
  };
  ASSERT_TRUE(run->WaitUntil(within, kPatience)) << "the window stayed too large";
  ASSERT_TRUE(run->Running()) << run->Screen().Dump();
  EXPECT_LT(ResidentKb(run->Pid()), 1024L * 1024) << "a gigabyte resident";
  run->Send("x");
  ExpectReport(*run);
}

}  // namespace
}  // namespace murvex::testing
