// The chart in character cells in real terminal emulators on a real X server: kitty with its
// pixels turned off (--terminal-graphics=blocks) and xterm without sixel. Each pixel of the
// --snapshot image is looked up at its place in a screenshot of the terminal, both taken to the
// nearest of the 16 EGA colours; the lines of text are left out, since the terminal's font is not
// the PC's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/screen/shown_colors.h"
#include "support/piped_process.h"
#include "support/surface_picture.h"
#include "support/terminal_emulator.h"
#include "support/x_window.h"
#include "support/xvfb_server.h"

namespace murvex::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr seconds kPatience{60};
constexpr char kTitle[] = "MURVEX-GRID";
// The terminal's own background: no colour of the palette, so the chart is where it is not.
constexpr Rgb kTerminalBackground{0x20, 0x40, 0x60};
constexpr char kTerminalBackgroundText[] = "#204060";
// The share of the snapshot's pixels outside the texts that may show another colour on the
// terminal: what the cells cannot draw, and the seams a font leaves between block characters.
constexpr double kMostOff = 0.06;

struct Emulator {
  const char* name;
  EmulatorProgram program;
  TerminalLook look;
};

const Emulator kEmulators[] = {
    {"Kitty",
     EmulatorProgram::kKitty,
     {.title = kTitle, .background = kTerminalBackgroundText, .width = 900, .height = 700}},
    {"Xterm",
     EmulatorProgram::kXterm,
     {.title = kTitle, .background = kTerminalBackgroundText, .columns = 140, .rows = 50}},
};

struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Where the terminal shows something other than its background: the chart's cells.
Area ChartIn(const RgbImage& image) {
  int left = image.width, right = -1, top = image.height, bottom = -1;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.At(x, y) == kTerminalBackground) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = y;
    }
  }
  if (right < 0) return {};
  return Area{left, top, right - left + 1, bottom - top + 1};
}

int Nearest16(Rgb rgb) {
  static const uint8_t kEgaValues[16] = {0,    1,    2,    3,    4,    5,    0x14, 7,
                                         0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  int best = 0;
  int best_distance = -1;
  for (int color = 0; color < 16; ++color) {
    const Rgb ega = EgaToRgb(kEgaValues[color]);
    const int dr = ega.r - rgb.r;
    const int dg = ega.g - rgb.g;
    const int db = ega.b - rgb.b;
    const int distance = dr * dr + dg * dg + db * db;
    if (best_distance < 0 || distance < best_distance) {
      best = color;
      best_distance = distance;
    }
  }
  return best;
}

// The chart's lines of text, in screen pixels: the labels, the date, the clock, the legend.
bool InText(int x, int y) {
  for (int top : {245, 260, 275, 285, 300}) {
    if (y >= top && y < top + 8 && x >= 20) return true;
  }
  for (int top : {30, 180}) {
    if (y >= top && y < top + 8 && x >= 170) return true;
  }
  return false;
}

// A chart of 4:3 in cells, with its clock line drawn: the chart is complete.
bool ShowsTheChart(const RgbImage& image) {
  const Area area = ChartIn(image);
  if (area.width < 320) return false;
  if (std::abs(area.width * 3 - area.height * 4) > area.width / 10) return false;
  const Rgb background = image.At(area.x + 2, area.y + 2);
  for (int y = 0; y < 8; ++y) {
    for (int x = 20; x < 130; ++x) {
      if (image.At(area.x + x * area.width / 640, area.y + (275 + y) * area.height / 350) !=
          background) {
        return true;
      }
    }
  }
  return false;
}

double OffFraction(const RgbImage& shown, const RgbImage& snapshot) {
  const Area area = ChartIn(shown);
  long counted = 0;
  long off = 0;
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (InText(x, y)) continue;
      const int at_x = area.x + (2 * x + 1) * area.width / 1280;
      const int at_y = area.y + (2 * y + 1) * area.height / 700;
      ++counted;
      if (Nearest16(shown.At(at_x, at_y)) != Nearest16(snapshot.At(x, y))) ++off;
    }
  }
  return static_cast<double>(off) / static_cast<double>(counted);
}

class GridTerminalRun : public ::testing::TestWithParam<Emulator> {
 protected:
  void SetUp() override {
#ifdef MURVEX_SANITIZED
    GTEST_SKIP() << "real terminal emulators run once, in the plain build, not again under the "
                    "sanitizers";
#endif
    if (!OnPath(ProgramName(GetParam().program))) {
      GTEST_SKIP() << "SKIPPED LOUDLY: " << ProgramName(GetParam().program)
                   << " is not installed (scripts/setup installs it)";
    }
    if (server.Absent()) GTEST_SKIP() << server.Error();
    ASSERT_EQ(server.Error(), "");
    const std::string stem = std::filesystem::temp_directory_path() /
                             ("murvex_grid_" + std::to_string(getpid()) + "_" + GetParam().name);
    snapshot = stem + ".png";
    status = stem + ".status";
  }
  void TearDown() override {
    std::filesystem::remove(snapshot);
    std::filesystem::remove(status);
  }

  XvfbServer server;
  std::filesystem::path snapshot;
  std::filesystem::path status;
};

TEST_P(GridTerminalRun, ShowsTheChartInCellsCloseToTheSnapshot) {
  const Emulator& emulator = GetParam();
  const std::string command =
      std::string(MURVEX_BINARY) +
      " --display=terminal --terminal-graphics=blocks --snapshot=" + snapshot.string() +
      "; echo $? > " + status.string();
  TerminalEmulator terminal(emulator.program, emulator.look, command, server.Display(),
                            {{"COLORTERM", "truecolor"}});
  ASSERT_EQ(terminal.StartError(), "");
  XWindowClient x(server.Display());
  ASSERT_TRUE(x.Connected());
  auto window = x.WaitForWindow(kTitle, kPatience);
  ASSERT_TRUE(window.has_value()) << ProgramName(emulator.program) << " showed no window";
  auto shown = x.WaitForPicture(*window, ShowsTheChart, kPatience);
  if (shown.has_value() && !ShowsTheChart(*shown)) {
    WritePng(std::string("grid_") + emulator.name + ".png", *shown);
  }
  ASSERT_TRUE(shown.has_value() && ShowsTheChart(*shown))
      << "no chart of 4:3 in cells came; saved as grid_" << emulator.name << ".png";

  RunPiped(
      {"DISPLAY=" + server.Display(), "xdotool", "windowfocus", "--sync", std::to_string(*window)},
      {}, seconds(10), "/usr/bin/env");
  RunPiped({"DISPLAY=" + server.Display(), "xdotool", "key", "space"}, {}, seconds(10),
           "/usr/bin/env");
  ASSERT_TRUE(PollUntil([&] { return !ReadAll(status).empty(); }, kPatience))
      << "the chart did not end on the key";
  EXPECT_EQ(ReadAll(status), "0\n");

  std::string error;
  const RgbImage expected = ReadPng(snapshot.string(), error);
  ASSERT_EQ(error, "");
  const double off = OffFraction(*shown, expected);
  const Area area = ChartIn(*shown);
  std::cout << emulator.name << ": chart " << area.width << " x " << area.height << " px, "
            << off * 100 << " % of the pixels off\n";
  if (off > kMostOff) WritePng(std::string("grid_") + emulator.name + ".png", *shown);
  EXPECT_LE(off, kMostOff) << "saved as grid_" << emulator.name << ".png";
}

INSTANTIATE_TEST_SUITE_P(Emulators, GridTerminalRun, ::testing::ValuesIn(kEmulators),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace murvex::testing
