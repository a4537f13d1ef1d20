// The chart in character cells in a real VTE terminal (xfce4-terminal) on a real X server. VTE
// leaves the pixels of the window-size call 0 and answers only the size of its text area, so the
// cells' shape comes from that answer: the chart is 4:3 on the screen, not stretched to the
// shape of cells twice as tall as wide.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "support/piped_process.h"
#include "support/shown_picture.h"
#include "support/terminal_emulator.h"
#include "support/x_window.h"
#include "support/xvfb_server.h"

namespace murvex::testing {
namespace {

using std::chrono::seconds;

constexpr seconds kPatience{60};
constexpr char kTitle[] = "MURVEX-VTE";
// The terminal's own background, text and cursor: no colour of the palette, so the chart is
// where it is not.
constexpr Rgb kBackground{0x20, 0x40, 0x60};

// The terminal's settings, in the folder it reads them from.
void WriteSettings(const std::filesystem::path& config) {
  std::filesystem::create_directories(config / "xfce4" / "terminal");
  std::ofstream(config / "xfce4" / "terminal" / "terminalrc")
      << "[Configuration]\nColorBackground=#204060\nColorForeground=#204060\n"
         "ColorCursor=#204060\nColorUseTheme=FALSE\nFontName=Monospace 10\n"
         "MiscMenubarDefault=FALSE\nMiscToolbarDefault=FALSE\nMiscBordersDefault=FALSE\n"
         "ScrollingBar=TERMINAL_SCROLLBAR_NONE\nMiscCursorBlinks=FALSE\n";
}

// The chart in cells is there, with its clock line, at least as wide as the smallest picture.
bool ChartDrawn(const RgbImage& image) {
  const Area area = PictureIn(image, kBackground);
  if (area.width < 320 || area.height < 200) return false;
  const Rgb paper = image.At(area.x + 2, area.y + 2);
  for (int y = 275; y < 283; ++y) {
    for (int x = 20; x < 130; ++x) {
      if (image.At(area.x + x * area.width / 640, area.y + y * area.height / 350) != paper)
        return true;
    }
  }
  return false;
}

TEST(VteGridRun, TheChartInCellsIsFourToThree) {
#ifdef MURVEX_SANITIZED
  GTEST_SKIP() << "real terminal emulators run once, in the plain build, not again under the "
                  "sanitizers";
#endif
  if (!OnPath("xfce4-terminal")) {
    GTEST_SKIP() << "SKIPPED LOUDLY: xfce4-terminal is not installed (scripts/setup installs it)";
  }
  XvfbServer server;
  if (server.Absent()) GTEST_SKIP() << server.Error();
  ASSERT_EQ(server.Error(), "");
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("murvex_vte_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  WriteSettings(folder / "config");
  const std::filesystem::path status = folder / "status";
  const std::string command =
      std::string(MURVEX_BINARY) + " --display=terminal; echo $? > " + status.string();
  {
    TerminalEmulator terminal(
        {"xfce4-terminal", "--disable-server", "--hide-menubar", "--hide-toolbar",
         "--hide-scrollbar", "--geometry", "110x40", "--title", kTitle, "-x", "sh", "-c", command},
        server.Display(),
        {{"XDG_CONFIG_HOME", (folder / "config").string()},
         {"HOME", folder.string()},
         {"NO_AT_BRIDGE", "1"}});
    ASSERT_EQ(terminal.StartError(), "");
    XWindowClient x(server.Display());
    ASSERT_TRUE(x.Connected());
    const auto window = x.WaitForWindow(kTitle, kPatience);
    ASSERT_TRUE(window.has_value()) << "xfce4-terminal showed no window";
    // Drawn at once in cells of an assumed shape, then again in VTE's, once it answered.
    const auto shown = x.WaitForSettledPicture(*window, ChartDrawn, kAnswersDecided, kPatience);
    ASSERT_TRUE(shown.has_value() && ChartDrawn(*shown)) << "no chart in cells came";
    const Area area = PictureIn(*shown, kBackground);
    const double shape = static_cast<double>(area.width) / area.height;
    std::cout << "xfce4-terminal: chart " << area.width << " x " << area.height << " px, " << shape
              << " : 1\n";
    EXPECT_NEAR(shape, 4.0 / 3.0, 0.04) << area.width << " x " << area.height;

    RunPiped({"DISPLAY=" + server.Display(), "xdotool", "windowfocus", "--sync",
              std::to_string(*window)},
             {}, seconds(10), "/usr/bin/env");
    RunPiped({"DISPLAY=" + server.Display(), "xdotool", "key", "space"}, {}, seconds(10),
             "/usr/bin/env");
    EXPECT_TRUE(PollUntil([&] { return !ReadAll(status).empty(); }, kPatience))
        << "the chart did not end on the key";
    EXPECT_EQ(ReadAll(status), "0\n");
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace murvex::testing
