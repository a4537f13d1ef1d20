// Started from a desktop launcher (no terminal on standard input or output), the window that
// showed the chart shows the text screen at the end, the report or the invalid drive's line, as
// the PC's text screen showed it, until a key or its closing; standard output gets the text too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "platform/screen/shown_colors.h"
#include "support/desktop_test.h"
#include "support/piped_process.h"
#include "support/pty_process.h"
#include "support/x_window.h"
#include "support/xvfb_server.h"

namespace murvex::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr seconds kPatience{10};
// The current drive's: every run here shows the test's own folder unless it says otherwise.
const std::string kTitle = ChartWindowTitle();

// The EGA's colours as the window shows them.
const Rgb kRed = EgaToRgb(4);
const Rgb kYellow = EgaToRgb(62);
const Rgb kLightGray = EgaToRgb(7);

struct RgbLess {
  bool operator()(const Rgb& a, const Rgb& b) const {
    return std::tie(a.r, a.g, a.b) < std::tie(b.r, b.g, b.b);
  }
};
using Colors = std::set<Rgb, RgbLess>;

// The colours other than black that the window, at 640 x 480, shows in text row `row` (1 to 25,
// 14 of the picture's 350 rows each) between text columns `first` and `last` (1 to 80).
Colors ColorsIn(const RgbImage& window, int row, int first = 1, int last = 80) {
  Colors colors;
  for (int y = (row - 1) * 14; y < row * 14; ++y) {
    for (int x = (first - 1) * 8; x < last * 8; ++x) {
      const Rgb pixel = window.At((2 * x + 1) * 640 / (2 * 640), (2 * y + 1) * 480 / (2 * 350));
      if (pixel != Rgb{}) colors.insert(pixel);
    }
  }
  return colors;
}

// What a text screen with one line shows: that line's colours in its row and its columns, and
// every other row black.
struct TextLine {
  int row;
  int first_column;
  int last_column;
  Colors colors;
};

bool ShowsOnly(const RgbImage& window, const TextLine& line) {
  if (window.width != 640 || window.height != 480) return false;
  for (int row = 1; row <= 25; ++row) {
    const Colors want = row == line.row ? line.colors : Colors{};
    if (ColorsIn(window, row) != want) return false;
  }
  return ColorsIn(window, line.row, line.first_column, line.last_column) == line.colors;
}

bool ShowsSomething(const RgbImage& image) {
  for (const Rgb& pixel : image.pixels) {
    if (pixel != Rgb{}) return true;
  }
  return false;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

struct ReportCase {
  const char* name;
  const char* parameters;
  bool chart_first;     // the chart shows and a key ends it first
  TextLine line;        // what the window shows then
  const char* printed;  // the line standard output gets
  bool close;           // the text screen ends by closing the window, else by a key
  bool blinks;          // the line blinks, as the EGA blinked it: it is also seen gone
};

class WindowReportFromALauncher : public ::testing::TestWithParam<ReportCase> {
 protected:
  void SetUp() override {
#ifndef MURVEX_WITH_WINDOW
    GTEST_SKIP() << "built without the window (MURVEX_WITH_WINDOW=OFF)";
#endif
    if (server.Absent()) GTEST_SKIP() << server.Error();
    ASSERT_EQ(server.Error(), "");
    output = std::filesystem::temp_directory_path() /
             ("murvex_launcher_" + std::to_string(getpid()) + "_" + GetParam().name + ".txt");
  }
  void TearDown() override { std::filesystem::remove(output); }

  void TypeIntoWindow(XWindowClient::WindowId window, const std::string& key) {
    const std::string id = std::to_string(window);
    RunPiped({"DISPLAY=" + server.Display(), "xdotool", "windowfocus", "--sync", id}, {}, kPatience,
             "/usr/bin/env");
    RunPiped({"DISPLAY=" + server.Display(), "xdotool", "key", key}, {}, kPatience, "/usr/bin/env");
  }

  XvfbServer server;
  std::filesystem::path output;
};

TEST_P(WindowReportFromALauncher, ShowsTheTextScreenUntilAKeyOrTheClose) {
  const ReportCase& c = GetParam();
  PtyOptions options;
  options.binary = "/bin/sh";
  options.arguments = {
      "-c", std::string("exec \"$0\" --display=window ") + c.parameters + " </dev/null >\"$1\"",
      MURVEX_BINARY, output.string()};
  options.environment["DISPLAY"] = server.Display();
  options.unset_environment = {"NO_COLOR", "WAYLAND_DISPLAY"};
  PtyProcess run(options);
  XWindowClient x(server.Display());
  // A drive that cannot be shown leaves the window no drive to name.
  const std::string title = c.chart_first ? kTitle : std::string("MURVEX");
  auto window = x.WaitForWindow(title, kPatience);
  ASSERT_TRUE(window.has_value()) << run.Screen().Dump();
  if (c.chart_first) {
    ASSERT_TRUE(x.WaitForPicture(*window, ShowsSomething, kPatience).has_value());
    TypeIntoWindow(*window, "space");
  }
  auto shown = x.WaitForPicture(
      *window, [&](const RgbImage& image) { return ShowsOnly(image, c.line); }, kPatience);
  ASSERT_TRUE(shown.has_value());
  EXPECT_TRUE(ShowsOnly(*shown, c.line)) << "the text screen never showed in the window";
  if (c.blinks) {
    const TextLine gone{c.line.row, c.line.first_column, c.line.last_column, {}};
    auto dark = x.WaitForPicture(
        *window, [&](const RgbImage& image) { return ShowsOnly(image, gone); }, kPatience);
    ASSERT_TRUE(dark.has_value());
    EXPECT_TRUE(ShowsOnly(*dark, gone)) << "the line did not blink";
    auto back = x.WaitForPicture(
        *window, [&](const RgbImage& image) { return ShowsOnly(image, c.line); }, kPatience);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(ShowsOnly(*back, c.line)) << "the line did not come back";
  }
  // It waits for the person: the text is printed, the program still runs.
  run.Pump(milliseconds(300));
  ASSERT_TRUE(run.Running()) << "the window did not wait:\n" << run.Screen().Dump();
  EXPECT_NE(ReadFile(output).find(c.printed), std::string::npos) << ReadFile(output);

  if (c.close) {
    ASSERT_TRUE(x.RequestClose(*window));
  } else {
    TypeIntoWindow(*window, "space");
  }
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value()) << "the text screen did not end";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0})) << Describe(*status);
  EXPECT_FALSE(x.HasWindow(title));
  EXPECT_NE(ReadFile(output).find(c.printed), std::string::npos) << ReadFile(output);
}

// The report: "You were in MURVEX for" in red from column 10 of row 11, the figures in yellow;
// the invalid drive's line in blinking light grey from column 20 of row 10.
const TextLine kReport{11, 10, 66, {kRed, kYellow}};
const TextLine kInvalidDrive{10, 20, 51, {kLightGray}};

INSTANTIATE_TEST_SUITE_P(
    Ends, WindowReportFromALauncher,
    ::testing::Values(
        ReportCase{"ReportThenKey", "", true, kReport, "You were in MURVEX for", false, false},
        ReportCase{"ReportThenClose", "", true, kReport, "You were in MURVEX for", true, false},
        ReportCase{"InvalidDriveThenKey", "a", false, kInvalidDrive,
                   "Invalid drive given as parameter", false, true},
        ReportCase{"InvalidDriveThenClose", "a", false, kInvalidDrive,
                   "Invalid drive given as parameter", true, true}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

// The display lost while the report window shows, the chart already ended by a key: the message
// says what was showing.
TEST(WindowReportFromALauncherLosingItsDisplay, SaysTheReportWindowWasShowing) {
#ifndef MURVEX_WITH_WINDOW
  GTEST_SKIP() << "built without the window (MURVEX_WITH_WINDOW=OFF)";
#endif
  XvfbServer server;
  if (server.Absent()) GTEST_SKIP() << server.Error();
  ASSERT_EQ(server.Error(), "");
  PtyOptions options;
  options.binary = "/bin/sh";
  options.arguments = {"-c", "exec \"$0\" --display=window </dev/null >/dev/null", MURVEX_BINARY};
  options.environment["DISPLAY"] = server.Display();
  options.unset_environment = {"NO_COLOR", "WAYLAND_DISPLAY"};
  options.separate_errors = true;
  PtyProcess run(options);
  std::optional<ExitStatus> status;
  {
    XWindowClient x(server.Display());
    auto window = x.WaitForWindow(kTitle, kPatience);
    ASSERT_TRUE(window.has_value());
    ASSERT_TRUE(x.WaitForPicture(*window, ShowsSomething, kPatience).has_value());
    RunPiped({"DISPLAY=" + server.Display(), "xdotool", "windowfocus", "--sync",
              std::to_string(*window)},
             {}, kPatience, "/usr/bin/env");
    RunPiped({"DISPLAY=" + server.Display(), "xdotool", "key", "space"}, {}, kPatience,
             "/usr/bin/env");
    ASSERT_TRUE(
        x.WaitForPicture(
             *window, [&](const RgbImage& image) { return ShowsOnly(image, kReport); }, kPatience)
            .has_value());
  }
  server.Kill();
  status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value()) << "lived on without its display";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 1})) << Describe(*status);
  EXPECT_NE(run.Errors().find("murvex: the display was lost while it showed the report window"),
            std::string::npos)
      << run.Errors();
}

// A launcher whose standard output is a pipe that is full and that nobody reads: the report
// window still shows, and closing it ends the program, which says that its output was not
// written.
TEST(WindowReportFromALauncherWithAFullPipe, ShowsTheReportAndEndsAtTheClose) {
#ifndef MURVEX_WITH_WINDOW
  GTEST_SKIP() << "built without the window (MURVEX_WITH_WINDOW=OFF)";
#endif
  XvfbServer server;
  if (server.Absent()) GTEST_SKIP() << server.Error();
  ASSERT_EQ(server.Error(), "");
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK), 0);
  const std::string filler(4096, 'x');
  while (write(pipe_fds[1], filler.data(), filler.size()) > 0) {
  }
  PtyOptions options;
  options.binary = "/bin/sh";
  options.arguments = {"-c", "exec \"$0\" --display=window </dev/null >\"$1\"", MURVEX_BINARY,
                       "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(pipe_fds[1])};
  options.environment["DISPLAY"] = server.Display();
  options.unset_environment = {"NO_COLOR", "WAYLAND_DISPLAY"};
  PtyProcess run(options);
  XWindowClient x(server.Display());
  auto window = x.WaitForWindow(kTitle, kPatience);
  ASSERT_TRUE(window.has_value()) << run.Screen().Dump();
  ASSERT_TRUE(x.WaitForPicture(*window, ShowsSomething, kPatience).has_value());
  RunPiped(
      {"DISPLAY=" + server.Display(), "xdotool", "windowfocus", "--sync", std::to_string(*window)},
      {}, kPatience, "/usr/bin/env");
  RunPiped({"DISPLAY=" + server.Display(), "xdotool", "key", "space"}, {}, kPatience,
           "/usr/bin/env");
  auto shown = x.WaitForPicture(
      *window, [&](const RgbImage& image) { return ShowsOnly(image, kReport); }, kPatience);
  EXPECT_TRUE(shown.has_value()) << "the report window never showed";
  ASSERT_TRUE(x.RequestClose(*window));
  auto status = run.WaitForExit(kPatience);
  close(pipe_fds[0]);
  close(pipe_fds[1]);
  ASSERT_TRUE(status.has_value()) << "did not end after the close";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 3})) << Describe(*status);
  EXPECT_NE(run.Screen().Dump().find("cannot write standard output"), std::string::npos)
      << run.Screen().Dump();
}

}  // namespace
}  // namespace murvex::testing
