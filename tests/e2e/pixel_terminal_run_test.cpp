// The exact chart in real terminal emulators on a real X server: kitty (kitty graphics) and xterm
// as a VT340 (sixel). What the terminal's window shows is compared with the --snapshot image; the
// report is read as text, from what `script` recorded of the terminal's output.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "support/desktop_test.h"
#include "support/piped_process.h"
#include "support/private_mounts.h"
#include "support/shown_picture.h"
#include "support/surface_picture.h"
#include "support/terminal_emulator.h"
#include "support/x_window.h"

namespace murvex::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// kitty takes about 2 s to start on Xvfb with software GL, far longer on a loaded machine.
constexpr seconds kPatience{60};
constexpr char kTitle[] = "MURVEX-PIXELS";
// The terminal's own background: no colour of the palette, so the picture is where it is not.
constexpr Rgb kTerminalBackground{0x20, 0x40, 0x60};
constexpr char kTerminalBackgroundText[] = "#204060";

struct Emulator {
  const char* name;
  EmulatorProgram program;
  // Sixel colours are given in percent: one step of 255/100 is as close as the protocol gets.
  int tolerance;
  TerminalLook look;
};

const Emulator kEmulators[] = {
    {"Kitty",
     EmulatorProgram::kKitty,
     0,
     {.title = kTitle, .background = kTerminalBackgroundText, .width = 900, .height = 700}},
    {"XtermVt340",
     EmulatorProgram::kXterm,
     3,
     {.title = kTitle,
      .background = kTerminalBackgroundText,
      .columns = 110,
      .rows = 40,
      .sixel = true,
      .window_ops = true}},
    // kitty graphics without frame edits: each tick lays an image of its change over the picture.
    {"Konsole",
     EmulatorProgram::kKonsole,
     0,
     {.title = kTitle, .background = kTerminalBackgroundText, .columns = 110, .rows = 40}},
};

Area PictureIn(const RgbImage& image) { return testing::PictureIn(image, kTerminalBackground); }
bool ShowsTheChart(const RgbImage& image) {
  return testing::ShowsTheChart(image, kTerminalBackground);
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

class PixelTerminalRun : public XServerTest, public ::testing::WithParamInterface<Emulator> {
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
    if (!OnPath("script")) GTEST_SKIP() << "SKIPPED LOUDLY: script (bsdutils) is not installed";
    XServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string stem = std::filesystem::temp_directory_path() /
                             ("murvex_pixels_" + std::to_string(getpid()) + "_" + GetParam().name);
    snapshot = stem + ".png";
    transcript = stem + ".typescript";
    status = stem + ".status";
    pid = stem + ".pid";
  }
  void TearDown() override {
    std::filesystem::remove(snapshot);
    std::filesystem::remove(transcript);
    std::filesystem::remove(status);
    std::filesystem::remove(pid);
  }

  // The chart run under `script` in the terminal; the exit status is written to `status`.
  // With `stay`, the terminal stays open after the chart (until the test ends), and the
  // program's process id is written to `pid` first.
  std::string Command(bool stay = false, const std::string& options = "") const {
    std::string chart = std::string(MURVEX_BINARY) +
                        " --display=terminal --snapshot=" + snapshot.string() + options;
    // \$\$: the process id of the shell that then becomes the program.
    if (stay) chart = "echo \\$\\$ > " + pid.string() + "; exec " + chart;
    std::string command = "script -q -f -e -c " + Quoted("sh -c \"" + chart + "\"") + " " +
                          transcript.string() + "; echo $? > " + status.string();
    if (stay) command += "; read stay";
    return command;
  }

  std::filesystem::path snapshot;
  std::filesystem::path transcript;
  std::filesystem::path status;
  std::filesystem::path pid;
};

TEST_P(PixelTerminalRun, ShowsTheExactChartTicksInPlaceAndAKeyEndsIt) {
  const Emulator& emulator = GetParam();
  TerminalEmulator terminal(emulator.program, emulator.look, Command(), server.Display());
  ASSERT_EQ(terminal.StartError(), "");
  XWindowClient x(server.Display());
  ASSERT_TRUE(x.Connected());
  auto window = x.WaitForWindow(WindowTitle(emulator.program, emulator.look), kPatience);
  ASSERT_TRUE(window.has_value()) << ProgramName(emulator.program) << " showed no window";
  auto first = x.WaitForSettledPicture(*window, ShowsTheChart, kAnswersDecided, kPatience);
  ASSERT_TRUE(first.has_value() && ShowsTheChart(*first))
      << "no 4:3 picture of the chart came; terminal output so far:\n"
      << ReadAll(transcript).substr(0, 2000);

  // The clock's line changes, in place: the picture stays where it was.
  const Area area = PictureIn(*first);
  auto ticked = x.WaitForPicture(
      *window,
      [&](const RgbImage& image) {
        const Area now = PictureIn(image);
        if (now.x != area.x || now.y != area.y || now.width != area.width) return false;
        for (int y = 270 * area.height / 350; y < 290 * area.height / 350; ++y) {
          for (int x_at = 130 * area.width / 640; x_at < 240 * area.width / 640; ++x_at) {
            if (image.At(area.x + x_at, area.y + y) != first->At(area.x + x_at, area.y + y)) {
              return true;
            }
          }
        }
        return false;
      },
      kPatience);
  ASSERT_TRUE(ticked.has_value());

  RunPiped(
      {"DISPLAY=" + server.Display(), "xdotool", "windowfocus", "--sync", std::to_string(*window)},
      {}, seconds(10), "/usr/bin/env");
  RunPiped({"DISPLAY=" + server.Display(), "xdotool", "key", "space"}, {}, seconds(10),
           "/usr/bin/env");
  ASSERT_TRUE(PollUntil([&] { return !ReadAll(status).empty(); }, kPatience))
      << "the chart did not end on the key";
  EXPECT_EQ(ReadAll(status), "0\n");
  EXPECT_NE(ReadAll(transcript).find("You were in MURVEX for"), std::string::npos)
      << "no report in the terminal's output";

  std::string error;
  const RgbImage expected = ReadPng(snapshot.string(), error);
  ASSERT_EQ(error, "");
  const std::string saved = std::string("pixels_") + emulator.name;
  EXPECT_TRUE(ShowsSnapshot(*first, kTerminalBackground, expected, emulator.tolerance,
                            (saved + "_first.png").c_str()));
  EXPECT_TRUE(ShowsSnapshot(*ticked, kTerminalBackground, expected, emulator.tolerance,
                            (saved + "_tick.png").c_str()));
}

// A signal ends the chart as a key does: the picture goes, the terminal's own screen is back.
TEST_P(PixelTerminalRun, ASignalTakesThePictureOff) {
  const Emulator& emulator = GetParam();
  TerminalEmulator terminal(emulator.program, emulator.look, Command(true), server.Display());
  ASSERT_EQ(terminal.StartError(), "");
  XWindowClient x(server.Display());
  ASSERT_TRUE(x.Connected());
  auto window = x.WaitForWindow(WindowTitle(emulator.program, emulator.look), kPatience);
  ASSERT_TRUE(window.has_value()) << ProgramName(emulator.program) << " showed no window";
  auto shown = x.WaitForSettledPicture(*window, ShowsTheChart, kAnswersDecided, kPatience);
  ASSERT_TRUE(shown.has_value() && ShowsTheChart(*shown));
  ASSERT_TRUE(PollUntil([&] { return ReadAll(pid).ends_with("\n"); }, kPatience));
  ASSERT_EQ(kill(std::stoi(ReadAll(pid)), SIGTERM), 0);
  ASSERT_TRUE(PollUntil([&] { return !ReadAll(status).empty(); }, kPatience))
      << "the signal did not end the chart";
  EXPECT_EQ(ReadAll(status), std::to_string(128 + SIGTERM) + "\n");
  auto cleared = x.WaitForPicture(
      *window, [](const RgbImage& image) { return PictureIn(image).width < 320; }, kPatience);
  ASSERT_TRUE(cleared.has_value());
  EXPECT_LT(PictureIn(*cleared).width, 320) << "the picture stayed on the terminal";
}

// --watch: the figures change twice, and the terminal shows each change as drawn, the picture's
// edits of every size (kitty edits the shown image; in xterm the changed part is sent again).
TEST_P(PixelTerminalRun, WatchedFiguresShowAsDrawnAfterTwoChanges) {
  const Emulator& emulator = GetParam();
  PrivateMount disk("tmpfs", "size=8m");
  if (!disk.Error().empty()) GTEST_SKIP() << "no tmpfs to watch: " << disk.Error();
  TerminalEmulator terminal(emulator.program, emulator.look,
                            Command(false, " --watch --drive=A:" + disk.Path() + " a"),
                            server.Display());
  ASSERT_EQ(terminal.StartError(), "");
  XWindowClient x(server.Display());
  ASSERT_TRUE(x.Connected());
  auto window = x.WaitForWindow(WindowTitle(emulator.program, emulator.look), kPatience);
  ASSERT_TRUE(window.has_value()) << ProgramName(emulator.program) << " showed no window";
  auto shown = x.WaitForSettledPicture(*window, ShowsTheChart, kAnswersDecided, kPatience);
  ASSERT_TRUE(shown.has_value() && ShowsTheChart(*shown));
  const Area area = PictureIn(*shown);
  // Outside the clock's line, which changes each second anyway.
  const auto changed_from = [&](const RgbImage& before) {
    return [&, before](const RgbImage& image) {
      if (!ShowsTheChart(image)) return false;
      for (int y = 0; y < area.height; ++y) {
        for (int x_at = 0; x_at < area.width; ++x_at) {
          if (InClockLine(x_at * 640 / area.width, y * 350 / area.height)) continue;
          if (image.At(area.x + x_at, area.y + y) != before.At(area.x + x_at, area.y + y)) {
            return true;
          }
        }
      }
      return false;
    };
  };
  for (const char* file : {"first", "second"}) {
    std::ofstream(disk.Path() + "/" + file) << std::string(3 << 20, 'x');
    auto changed = x.WaitForPicture(*window, changed_from(*shown), kPatience);
    ASSERT_TRUE(changed.has_value()) << "the chart did not show the " << file << " change";
    shown = changed;
  }
  // Two more seconds: the rate line settles once the drive stays as it is. Then what the
  // steady ticks send, from the transcript of the program's output, over four seconds.
  std::this_thread::sleep_for(milliseconds(2500));
  const size_t before = ReadAll(transcript).size();
  std::this_thread::sleep_for(milliseconds(4000));
  const size_t per_tick = (ReadAll(transcript).size() - before) / 4;
  std::cout << emulator.name << ": " << per_tick << " bytes a tick once steady after two changes\n";
  EXPECT_LE(per_tick, 1000u) << "the steady ticks send more than their own change";
  shown = x.Capture(*window);
  ASSERT_TRUE(shown.has_value());

  RunPiped(
      {"DISPLAY=" + server.Display(), "xdotool", "windowfocus", "--sync", std::to_string(*window)},
      {}, seconds(10), "/usr/bin/env");
  RunPiped({"DISPLAY=" + server.Display(), "xdotool", "key", "space"}, {}, seconds(10),
           "/usr/bin/env");
  ASSERT_TRUE(PollUntil([&] { return !ReadAll(status).empty(); }, kPatience))
      << "the chart did not end on the key";
  std::string error;
  const RgbImage expected = ReadPng(snapshot.string(), error);
  ASSERT_EQ(error, "");
  const std::string saved = std::string("pixels_") + emulator.name + "_watched.png";
  EXPECT_TRUE(ShowsSnapshotWithin(*shown, kTerminalBackground, expected, emulator.tolerance, 0.005,
                                  saved.c_str()));
}

INSTANTIATE_TEST_SUITE_P(Emulators, PixelTerminalRun, ::testing::ValuesIn(kEmulators),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace murvex::testing
