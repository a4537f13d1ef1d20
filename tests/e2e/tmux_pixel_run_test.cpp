// The chart in a tmux pane, in a real xterm as a VT340 (sixel) and in kitty (kitty graphics) on a
// real X server, tmux's passthrough on: the picture stands in the chart's own pane whichever pane
// is active and however the layout moves, nothing of it shows on another pane, and while its pane
// is hidden nothing is drawn: the sixel picture is gone with tmux's redraw, the kitty picture
// stays as it was (tmux passes nothing from a hidden pane, so it cannot be taken off). The sixel
// picture holds through tmux's own redraws, and after a key ends the chart no pane holds any of
// it. Detached from one terminal and attached from another, the chart shows as the new one can.
// The terminal's text and tmux's pane borders are drawn in the terminal's background colour, so
// that only pictures show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/piped_process.h"
#include "support/shown_picture.h"
#include "support/surface_picture.h"
#include "support/terminal_emulator.h"
#include "support/x_window.h"
#include "support/xvfb_server.h"

namespace murvex::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr seconds kPatience{60};
constexpr char kTitle[] = "MURVEX-TMUX";
constexpr Rgb kBackground{0x20, 0x40, 0x60};
constexpr char kBackgroundText[] = "#204060";
constexpr int kColumns = 120;
constexpr int kRows = 44;

struct Emulator {
  const char* name;
  EmulatorProgram program;
  // Sixel colours are given in percent: one step of 255/100 is as close as the protocol gets.
  int tolerance;
  // What a hidden pane leaves: nothing (tmux's redraw wipes a sixel picture), or the picture as
  // it was when the pane was hidden (a kitty image stands over the text).
  bool hidden_picture_stays;
  TerminalLook look;
};

const Emulator kEmulators[] = {
    {"XtermVt340",
     EmulatorProgram::kXterm,
     3,
     false,
     {.title = kTitle,
      .background = kBackgroundText,
      .text_in_background = true,
      .columns = kColumns,
      .rows = kRows,
      .sixel = true,
      .no_border = true}},
    {"Kitty",
     EmulatorProgram::kKitty,
     0,
     true,
     {.title = kTitle,
      .background = kBackgroundText,
      .text_in_background = true,
      .width = 1000,
      .height = 720,
      // The cells from the window's corner, as tmux's cells are counted here.
      .cells_from_corner = true}},
};

// The screen pixels of the clock's line, where the picture in `area` shows them.
bool InClockBand(const Area& area, int x, int y) {
  return InClockLine((x - area.x) * 640 / area.width, (y - area.y) * 350 / area.height);
}

// The chart in a tmux session on the test's X server, shown by one real terminal at a time.
class TmuxTerminals : public ::testing::Test {
 protected:
  // Skips unless the emulators and tmux are there; the test's server, tmux's configuration.
  // `passthrough`: tmux's allow-passthrough on, as the tests of images through it want.
  void Prepare(std::initializer_list<EmulatorProgram> programs, bool passthrough = true) {
#ifdef MURVEX_SANITIZED
    GTEST_SKIP() << "real terminal emulators run once, in the plain build, not again under the "
                    "sanitizers";
#endif
    std::vector<const char*> needed = {"tmux"};
    for (EmulatorProgram program : programs) needed.push_back(ProgramName(program));
    for (const char* program : needed) {
      if (!OnPath(program)) {
        GTEST_SKIP() << "SKIPPED LOUDLY: " << program
                     << " is not installed (scripts/setup installs it)";
      }
    }
    if (server.Absent()) GTEST_SKIP() << server.Error();
    ASSERT_EQ(server.Error(), "");
    // A parameterised test's name holds a '/': one folder all the same, which TearDown removes.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    directory = std::filesystem::temp_directory_path() /
                ("murvex_tmux_" + std::to_string(getpid()) + "_" + name);
    std::filesystem::create_directories(directory);
    socket = directory / "socket";
    snapshot = directory / "chart.png";
    status = directory / "status";
    std::ofstream(directory / "tmux.conf")
        << (passthrough ? "set -g allow-passthrough on\n" : "") << "set -g status off\n"
        << "set -g pane-border-style fg=" << kBackgroundText << "\n"
        << "set -g pane-active-border-style fg=" << kBackgroundText << "\n";
  }
  void TearDown() override {
    if (!socket.empty()) Tmux({"kill-server"});
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }

  // Runs a tmux command against the test's server; its output.
  std::string Tmux(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {tmux, "-S", socket.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return RunPiped(words, {}, seconds(10), "/usr/bin/env").output;
  }

  // The terminal running tmux, whose first pane runs the chart; `behind_another_window`: the
  // chart runs in a second window, made and left hidden behind the first (new-window -d).
  void Start(const Emulator& emulator, bool behind_another_window = false) {
    const std::string chart = "\"" + std::string(MURVEX_BINARY) +
                              " --display=terminal --snapshot=" + snapshot.string() +
                              "; echo $? > " + status.string() + "; sleep 1000\"";
    const std::string session =
        " -f " + (directory / "tmux.conf").string() + " new-session -s chart ";
    if (!behind_another_window) {
      ASSERT_NO_FATAL_FAILURE(ShowIn(emulator, session + chart));
      return;
    }
    chart_pane = "%1";
    ASSERT_NO_FATAL_FAILURE(
        ShowIn(emulator, session + "\"sleep 1000\" \\; new-window -d -t chart:1 " + chart));
  }

  // Detaches the terminal that shows the session, as its user would; `every_client`: all of
  // the session's clients at once (detach-client -s), the chart's own watch with them.
  void Detach(bool every_client = false) {
    if (every_client) {
      Tmux({"detach-client", "-s", "chart"});
    } else {
      for (const std::string& client : TerminalClients()) Tmux({"detach-client", "-t", client});
    }
    ASSERT_TRUE(PollUntil([&] { return TerminalClients().empty(); }, kPatience))
        << "the terminal stayed attached";
  }

  // Attaches `emulator` to the session.
  void AttachFrom(const Emulator& emulator) {
    ASSERT_NO_FATAL_FAILURE(ShowIn(emulator, " attach-session -t chart"));
  }

  // The terminals attached to the session, by name; the chart's own watch is none of them.
  std::vector<std::string> TerminalClients() {
    std::istringstream lines(
        Tmux({"list-clients", "-t", "chart", "-F", "#{client_control_mode} #{client_name}"}));
    std::vector<std::string> clients;
    std::string control;
    std::string name;
    while (lines >> control >> name) {
      if (control == "0") clients.push_back(name);
    }
    return clients;
  }

  // `emulator` running tmux with `tmux_arguments` against the test's server, its window found.
  void ShowIn(const Emulator& emulator, const std::string& tmux_arguments) {
    emulator_ = &emulator;
    // The tmux of the test first on PATH: the chart's own questions to tmux go to that one.
    const std::string folder = std::filesystem::path(tmux).parent_path().string();
    const std::string command = "exec env -u TMUX -u TMUX_PANE" +
                                (folder.empty() ? std::string() : " PATH=" + folder + ":$PATH") +
                                " " + tmux + " -S " + socket.string() + tmux_arguments;
    // The terminal before it is gone first, and with it its window.
    terminal.reset();
    terminal.emplace(emulator.program, emulator.look, command, server.Display());
    ASSERT_EQ(terminal->StartError(), "");
    if (!x) x.emplace(server.Display());
    ASSERT_TRUE(x->Connected());
    window = x->WaitForWindow(emulator.look.title, kPatience);
    ASSERT_TRUE(window.has_value()) << ProgramName(emulator.program) << " showed no window";
  }

  // The pixels of pane `pane` in the window, from tmux's cells and the window's size (with the
  // status line off, tmux's window fills the terminal).
  Area PaneArea(const std::string& pane) {
    std::istringstream cells(
        Tmux({"display-message", "-p", "-t", pane,
              "#{pane_left} #{pane_top} #{pane_width} #{pane_height} #{window_width} "
              "#{window_height}"}));
    int left = 0, top = 0, width = 0, height = 0, columns = 0, rows = 0;
    cells >> left >> top >> width >> height >> columns >> rows;
    const auto size = x->SizeOf(*window);
    if (!size || columns == 0 || rows == 0) return {};
    const int cell_width = size->first / columns;
    const int cell_height = size->second / rows;
    return Area{left * cell_width, top * cell_height, width * cell_width, height * cell_height};
  }

  // The chart, whole and alone: inside the chart's pane, and nothing of a picture elsewhere.
  std::function<bool(const RgbImage&)> ChartInItsPane() {
    return [this](const RgbImage& image) {
      return ShowsTheChart(image, kBackground) &&
             PaneArea(chart_pane).Holds(PictureIn(image, kBackground));
    };
  }

  static bool NoPicture(const RgbImage& image) { return PictureIn(image, kBackground).Empty(); }

  // The start's screen once the terminal's answers decided what it shows: the blocks drawn
  // before they came are no shot.
  std::optional<RgbImage> WaitForTheStartToBeDecided() {
    x->WaitForPicture(*window, ChartInItsPane(), kPatience);
    std::this_thread::sleep_for(kAnswersDecided);
    return WaitForTheChartAlone("the start");
  }

  // The chart's pane shows the chart and no other pane shows anything, as `what` leaves it.
  std::optional<RgbImage> WaitForTheChartAlone(const char* what) {
    auto shown = x->WaitForPicture(*window, ChartInItsPane(), kPatience);
    EXPECT_TRUE(shown && ChartInItsPane()(*shown))
        << "after " << what << ": the picture is at " << PictureIn(*shown, kBackground).x << ","
        << PictureIn(*shown, kBackground).y << " size " << PictureIn(*shown, kBackground).width
        << " x " << PictureIn(*shown, kBackground).height << "; the pane at "
        << PaneArea(chart_pane).x << "," << PaneArea(chart_pane).y << " size "
        << PaneArea(chart_pane).width << " x " << PaneArea(chart_pane).height;
    return shown;
  }

  // While the pane is hidden, nothing is drawn, also after two turns of the clock's second:
  // the terminal shows nothing of the chart, or (kitty) the picture as it was, unticked.
  void ExpectNothingDrawnWhileHidden(const char* what) {
    std::optional<RgbImage> hidden;
    if (emulator_->hidden_picture_stays) {
      // tmux's redraw of the other window comes first; the picture stands over it.
      std::this_thread::sleep_for(milliseconds(300));
      hidden = x->Capture(*window);
      ASSERT_TRUE(hidden && ShowsTheChart(*hidden, kBackground))
          << "the kitty picture went after " << what << " (better than tmux 3.3a allowed)";
    } else {
      hidden = x->WaitForPicture(*window, NoPicture, kPatience);
      ASSERT_TRUE(hidden && NoPicture(*hidden)) << "the picture stayed after " << what;
    }
    std::this_thread::sleep_for(milliseconds(2200));
    auto later = x->Capture(*window);
    ASSERT_TRUE(later.has_value());
    EXPECT_TRUE(later->pixels == hidden->pixels) << "something was drawn while " << what;
  }

  // Nothing changes on the terminal over two turns of the clock's second.
  void ExpectUnchanged(const char* what) {
    std::this_thread::sleep_for(milliseconds(300));
    auto before = x->Capture(*window);
    ASSERT_TRUE(before.has_value());
    std::this_thread::sleep_for(milliseconds(2200));
    auto later = x->Capture(*window);
    ASSERT_TRUE(later.has_value());
    EXPECT_TRUE(later->pixels == before->pixels) << "something was drawn while " << what;
  }

  // Ends the chart with a key: its snapshot, which every shot in `shots` is to show (scaled).
  void ExpectTheSnapshotIn(const std::vector<std::pair<std::string, RgbImage>>& shots,
                           const std::vector<const Emulator*>& shown_by, const std::string& run) {
    Tmux({"send-keys", "-t", chart_pane, "Space"});
    ASSERT_TRUE(PollUntil([&] { return !ReadAll(status).empty(); }, kPatience))
        << "the chart did not end on the key";
    EXPECT_EQ(ReadAll(status), "0\n");
    std::string error;
    const RgbImage expected = ReadPng(snapshot.string(), error);
    ASSERT_EQ(error, "");
    for (size_t at = 0; at < shots.size(); ++at) {
      const auto& [name, shot] = shots[at];
      const std::string saved = "tmux_pixels_" + run + "_" + name + "-actual.png";
      EXPECT_TRUE(
          ShowsSnapshot(shot, kBackground, expected, shown_by[at]->tolerance, saved.c_str()))
          << name << ": "
          << ShowsSnapshotWithin(shot, kBackground, expected, shown_by[at]->tolerance, 0,
                                 saved.c_str())
                 .message();
    }
    ExpectNothingLeft(run);
  }

  // Once the chart has ended, no pane holds a pixel of it: its own shows the shell's text again
  // and the program's farewell, a line of text (two where the pane is narrow), and the others
  // never held anything.
  void ExpectNothingLeft(const std::string& run) {
    const Area pane = PaneArea(chart_pane);
    const int rows =
        std::stoi("0" + Tmux({"display-message", "-p", "-t", chart_pane, "#{pane_height}"}));
    const int cell_height = pane.height / std::max(1, rows);
    const auto only_text = [&](const RgbImage& image) {
      const Area area = PictureIn(image, kBackground);
      return area.Empty() || (pane.Holds(area) && area.height <= 3 * cell_height);
    };
    auto left = x->WaitForPicture(*window, only_text, kPatience);
    ASSERT_TRUE(left.has_value());
    const Area area = PictureIn(*left, kBackground);
    if (!only_text(*left)) WritePng("tmux_pixels_" + run + "_ended-actual.png", *left);
    EXPECT_TRUE(only_text(*left)) << "after the chart ended, something other than a line of text "
                                  << "stayed at " << area.x << "," << area.y << " size "
                                  << area.width << " x " << area.height << "; its pane at "
                                  << pane.x << "," << pane.y << " size " << pane.width << " x "
                                  << pane.height;
  }

  // What `what` left once tmux's own redraw of the window and the chart's answer to it are done:
  // the chart whole in its pane, nothing elsewhere. Looked at no sooner, so that a picture
  // drawn before tmux wiped it does not count.
  std::optional<RgbImage> WaitForTheChartToHold(const char* what) {
    std::this_thread::sleep_for(milliseconds(1200));
    return WaitForTheChartAlone(what);
  }

  XvfbServer server;
  std::string tmux = "tmux";            // the tmux program, the one on PATH unless a test names one
  std::string chart_pane = "%0";        // tmux's name of the pane that runs the chart
  const Emulator* emulator_ = nullptr;  // the one that shows the session now
  std::filesystem::path directory;
  std::filesystem::path socket;
  std::filesystem::path snapshot;
  std::filesystem::path status;
  std::optional<TerminalEmulator> terminal;
  std::optional<XWindowClient> x;
  std::optional<XWindowClient::WindowId> window;
};

class TmuxPixelRun : public TmuxTerminals, public ::testing::WithParamInterface<Emulator> {
 protected:
  void SetUp() override { Prepare({GetParam().program}); }
};

TEST_P(TmuxPixelRun, ThePictureStaysInItsPaneAndNothingIsDrawnWhileThePaneIsHidden) {
  ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
  std::vector<std::pair<std::string, RgbImage>> shots;
  auto first = WaitForTheStartToBeDecided();
  ASSERT_TRUE(first.has_value());
  shots.emplace_back("start", *first);

  // The clock ticks in place: two shots a tick apart differ only in the clock's band.
  const Area area = PictureIn(*first, kBackground);
  auto ticked = x->WaitForPicture(
      *window,
      [&](const RgbImage& image) {
        for (int y = area.y; y < area.y + area.height; ++y) {
          for (int x_at = area.x; x_at < area.x + area.width; ++x_at) {
            if (image.At(x_at, y) != first->At(x_at, y)) return true;
          }
        }
        return false;
      },
      kPatience);
  ASSERT_TRUE(ticked.has_value());
  int outside_the_band = 0;
  for (int y = 0; y < ticked->height; ++y) {
    for (int x_at = 0; x_at < ticked->width; ++x_at) {
      if (ticked->At(x_at, y) != first->At(x_at, y) && !InClockBand(area, x_at, y)) {
        ++outside_the_band;
      }
    }
  }
  EXPECT_EQ(outside_the_band, 0) << "pixels outside the clock's band changed with a tick";

  // The new pane is the active one: the picture is drawn in the chart's pane all the same.
  Tmux({"split-window", "-h", "-t", "%0", "sleep 1000"});
  auto split = WaitForTheChartToHold("split-window -h");
  ASSERT_TRUE(split.has_value());
  shots.emplace_back("split_h", *split);
  Tmux({"select-pane", "-t", "%0"});
  Tmux({"split-window", "-v", "-t", "%0", "sleep 1000"});
  auto split_v = WaitForTheChartToHold("split-window -v");
  ASSERT_TRUE(split_v.has_value());
  shots.emplace_back("split_v", *split_v);

  Tmux({"new-window", "-t", "chart", "sleep 1000"});
  ExpectNothingDrawnWhileHidden("another window is shown");
  Tmux({"select-window", "-t", "chart:0"});
  auto back = WaitForTheChartToHold("select-window back");
  ASSERT_TRUE(back.has_value());
  shots.emplace_back("window_back", *back);

  Tmux({"resize-pane", "-Z", "-t", "%1"});
  ExpectNothingDrawnWhileHidden("a neighbour is zoomed");
  Tmux({"resize-pane", "-Z", "-t", "%1"});
  auto unzoomed = WaitForTheChartToHold("the zoom ended");
  ASSERT_TRUE(unzoomed.has_value());
  shots.emplace_back("unzoomed", *unzoomed);

  // Copy mode keeps what the terminal shows (and puts its position over it): no tick paints
  // over it.
  Tmux({"copy-mode", "-t", "%0"});
  ExpectUnchanged("copy mode covers the pane");
  Tmux({"send-keys", "-t", "%0", "-X", "cancel"});
  auto copied = WaitForTheChartToHold("copy mode ended");
  ASSERT_TRUE(copied.has_value());
  shots.emplace_back("copy_mode_ended", *copied);

  // The other panes go: the chart's pane fills the window again.
  Tmux({"kill-pane", "-t", "%1"});
  Tmux({"kill-pane", "-t", "%2"});
  auto alone = WaitForTheChartToHold("the other panes went");
  ASSERT_TRUE(alone.has_value());
  shots.emplace_back("alone", *alone);

  // Smaller: nothing of the larger picture stays beside the new one.
  x->Resize(*window, 600, 480);
  auto resized = WaitForTheChartToHold("the terminal's window was resized");
  ASSERT_TRUE(resized.has_value());
  shots.emplace_back("resized", *resized);

  // A pane below it as the chart ends (small, so that the chart's pane still holds pixels):
  // nothing of the picture stays on either.
  Tmux({"split-window", "-v", "-l", "5", "-t", "%0", "sleep 1000"});
  auto split_at_end = WaitForTheChartToHold("a split before the end");
  ASSERT_TRUE(split_at_end.has_value());
  shots.emplace_back("split_at_end", *split_at_end);

  ExpectTheSnapshotIn(shots, std::vector<const Emulator*>(shots.size(), &GetParam()),
                      GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Emulators, TmuxPixelRun, ::testing::ValuesIn(kEmulators),
                         [](const auto& info) { return std::string(info.param.name); });

// tmux redraws the window itself after a change of its layout, also where the chart's pane kept
// its place and size, and that redraw wipes a sixel picture in xterm: with focus reports off, as
// tmux comes, only tmux's notices tell of it, and the picture is drawn again after each.
class TmuxSixelRedraw : public TmuxTerminals {
 protected:
  void SetUp() override {
    Prepare({EmulatorProgram::kXterm});
    std::ofstream(directory / "tmux.conf", std::ios::app) << "set -g focus-events off\n";
  }
};

TEST_F(TmuxSixelRedraw, ThePictureHoldsAfterEveryRedrawOfTmuxs) {
  const Emulator& xterm = kEmulators[0];
  ASSERT_NO_FATAL_FAILURE(Start(xterm));
  std::vector<std::pair<std::string, RgbImage>> shots;
  auto first = WaitForTheChartToHold("the start");
  ASSERT_TRUE(first.has_value());
  shots.emplace_back("start", *first);
  // The chart's pane halved: it is resized, and tmux redraws the window.
  Tmux({"split-window", "-v", "-t", "%0", "sleep 1000"});
  auto split_v = WaitForTheChartToHold("split-window -v");
  ASSERT_TRUE(split_v.has_value());
  shots.emplace_back("split_v", *split_v);
  // The other pane split, and closed: the chart's pane as it was, the window redrawn.
  Tmux({"split-window", "-h", "-t", "%1", "sleep 1000"});
  auto other_split = WaitForTheChartToHold("the other pane split");
  ASSERT_TRUE(other_split.has_value());
  shots.emplace_back("other_split", *other_split);
  Tmux({"kill-pane", "-t", "%2"});
  auto other_closed = WaitForTheChartToHold("the other pane closed");
  ASSERT_TRUE(other_closed.has_value());
  shots.emplace_back("other_closed", *other_closed);
  Tmux({"new-window", "-t", "chart", "sleep 1000"});
  auto hidden = x->WaitForPicture(*window, NoPicture, kPatience);
  ASSERT_TRUE(hidden && NoPicture(*hidden)) << "the picture stayed over another window";
  Tmux({"select-window", "-t", "chart:0"});
  auto back = WaitForTheChartToHold("select-window back");
  ASSERT_TRUE(back.has_value());
  shots.emplace_back("window_back", *back);
  ExpectTheSnapshotIn(shots, std::vector<const Emulator*>(shots.size(), &xterm), "redraws");
}

// Started in a window that is not shown, the chart is drawn, as the terminal can show it, once
// its window is chosen: tmux hands nothing on from a hidden pane, the terminal's answers neither.
TEST_P(TmuxPixelRun, StartedBehindAnotherWindowShowsWhenItsWindowIsChosen) {
  ASSERT_NO_FATAL_FAILURE(Start(GetParam(), true));
  // The chart has asked what it could and opened once its watch, a control-mode client of
  // tmux's, is attached to the session.
  ASSERT_TRUE(PollUntil(
      [&] {
        return Tmux({"list-clients", "-t", "chart", "-F", "#{client_control_mode}"}).find('1') !=
               std::string::npos;
      },
      kPatience))
      << "the chart did not start";
  auto hidden = x->WaitForPicture(*window, NoPicture, kPatience);
  ASSERT_TRUE(hidden && NoPicture(*hidden)) << "a picture over the window shown";
  std::this_thread::sleep_for(milliseconds(2200));
  auto later = x->Capture(*window);
  ASSERT_TRUE(later.has_value());
  EXPECT_TRUE(NoPicture(*later)) << "a picture over the window shown, later";

  Tmux({"select-window", "-t", "chart:1"});
  auto shown = WaitForTheChartAlone("its window was chosen");
  ASSERT_TRUE(shown.has_value());
  ExpectTheSnapshotIn({{"shown", *shown}}, {&GetParam()},
                      std::string(GetParam().name) + "_behind_another_window");
}

// xterm as it comes, without sixel: it shows the blocks.
const Emulator kPlainXterm = {"PlainXterm",
                              EmulatorProgram::kXterm,
                              0,
                              false,
                              {.title = kTitle,
                               .background = kBackgroundText,
                               .text_in_background = true,
                               .columns = kColumns,
                               .rows = kRows,
                               .no_border = true}};

// The terminal that attaches is another window: its own title, so that the first one's window,
// going, is not taken for it.
Emulator Attaching(const Emulator& emulator) {
  Emulator attaching = emulator;
  attaching.look.title = "MURVEX-TMUX-ATTACHED";
  return attaching;
}

struct AttachCase {
  const char* name;
  const Emulator* first;
  Emulator then;
  // Another window is made current while detached: the new terminal attaches to it, and the
  // chart's window is chosen after.
  bool on_another_window = false;
  // Every client detached at once, the chart's own watch with them.
  bool every_client = false;
};

void PrintTo(const AttachCase& c, std::ostream* out) { *out << c.name; }

const AttachCase kAttachCases[] = {
    {"SixelThenKitty", &kEmulators[0], Attaching(kEmulators[1])},
    {"KittyThenSixel", &kEmulators[1], Attaching(kEmulators[0])},
    {"BlocksThenKitty", &kPlainXterm, Attaching(kEmulators[1])},
    {"SixelThenKittyOnAnotherWindow", &kEmulators[0], Attaching(kEmulators[1]), true},
    // Its name short: the test's folder holds tmux's socket, whose path has a limit.
    {"KittyThenSixelAllDetached", &kEmulators[1], Attaching(kEmulators[0]), false, true},
};

class TmuxAttachRun : public TmuxTerminals, public ::testing::WithParamInterface<AttachCase> {
 protected:
  void SetUp() override { Prepare({GetParam().first->program, GetParam().then.program}); }
};

// The session detached from one terminal and attached from another: the chart shows as the new
// one can show it, in its pane, and ticks there.
TEST_P(TmuxAttachRun, TheChartShowsAsTheAttachedTerminalCanShowIt) {
  const AttachCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(*c.first));
  std::vector<std::pair<std::string, RgbImage>> shots;
  std::vector<const Emulator*> shown_by;
  if (c.first == &kPlainXterm) {
    // The blocks, which tmux keeps as the pane's text.
    ASSERT_TRUE(PollUntil(
        [&] {
          return Tmux({"capture-pane", "-p", "-t", "%0"}).find("Current Time:") !=
                 std::string::npos;
        },
        kPatience))
        << "no chart in the first terminal";
  } else {
    auto first = WaitForTheStartToBeDecided();
    ASSERT_TRUE(first.has_value());
    shots.emplace_back("first", *first);
    shown_by.push_back(c.first);
  }

  ASSERT_NO_FATAL_FAILURE(Detach(c.every_client));
  // While no terminal is attached nothing is sent (tmux would hand it to nobody), over two turns
  // of the clock's second: tmux's copy of what the pane sent tells, once the chart has taken in
  // tmux's notice.
  std::this_thread::sleep_for(milliseconds(300));
  const std::filesystem::path sent = directory / "sent";
  Tmux({"pipe-pane", "-t", "%0", "-o", "cat >> " + sent.string()});
  std::this_thread::sleep_for(milliseconds(2200));
  EXPECT_EQ(ReadAll(sent).size(), 0u) << "bytes sent while no terminal was attached";

  if (c.on_another_window) Tmux({"new-window", "-t", "chart", "sleep 1000"});
  ASSERT_NO_FATAL_FAILURE(AttachFrom(c.then));
  if (c.on_another_window) {
    // tmux hands nothing on from the hidden pane: no picture until its window shows.
    auto hidden = x->WaitForPicture(*window, NoPicture, kPatience);
    ASSERT_TRUE(hidden && NoPicture(*hidden)) << "a picture over the other window";
    Tmux({"select-window", "-t", "chart:0"});
  }
  auto attached = WaitForTheChartAlone("the attach");
  ASSERT_TRUE(attached.has_value());
  EXPECT_NE(ReadAll(sent).size(), 0u) << "tmux's copy of what the pane sent holds the chart";
  shots.emplace_back("attached", *attached);
  shown_by.push_back(&c.then);
  // Sized from the new terminal's cells: the largest 4:3 picture the pane holds, to a cell or two
  // (one row stays free below it), not one sized from the first terminal's.
  const Area pane = PaneArea(chart_pane);
  const Area picture = PictureIn(*attached, kBackground);
  const int cell_height =
      pane.height /
      std::max(
          1, std::stoi("0" + Tmux({"display-message", "-p", "-t", chart_pane, "#{pane_height}"})));
  EXPECT_TRUE(pane.width - picture.width <= pane.width / 40 ||
              pane.height - picture.height <= 3 * cell_height)
      << "a " << picture.width << " x " << picture.height << " picture in a " << pane.width << " x "
      << pane.height << " pane";
  // And it goes on there: the clock's next second.
  const Area area = PictureIn(*attached, kBackground);
  auto ticked = x->WaitForPicture(
      *window,
      [&](const RgbImage& image) {
        const Area now = PictureIn(image, kBackground);
        return ChartInItsPane()(image) && now.x == area.x && now.y == area.y &&
               now.width == area.width && now.height == area.height &&
               image.pixels != attached->pixels;
      },
      kPatience);
  ASSERT_TRUE(ticked.has_value()) << "the clock did not tick in the attached terminal";
  shots.emplace_back("ticked", *ticked);
  shown_by.push_back(&c.then);
  // A split in the new terminal: the picture in the chart's pane only, sized from its cells.
  Tmux({"split-window", "-h", "-t", chart_pane, "sleep 1000"});
  auto split = WaitForTheChartAlone("a split after the attach");
  ASSERT_TRUE(split.has_value());
  shots.emplace_back("split", *split);
  shown_by.push_back(&c.then);
  ExpectTheSnapshotIn(shots, shown_by, c.name);
}

INSTANTIATE_TEST_SUITE_P(Terminals, TmuxAttachRun, ::testing::ValuesIn(kAttachCases),
                         [](const auto& info) { return std::string(info.param.name); });

// tmux 3.4 and later built with sixel of its own, passthrough off as it comes: tmux takes the
// picture itself, as a terminal would, and keeps it in the chart's pane; it shows none over
// another window, and the picture again once the chart's window is chosen again.
class TmuxOwnSixel : public TmuxTerminals {
 protected:
  void SetUp() override {
#ifdef MURVEX_SANITIZED
    GTEST_SKIP() << "real terminal emulators run once, in the plain build, not again under the "
                    "sanitizers";
#endif
    const char* named = std::getenv("MURVEX_TMUX_SIXEL");
    const bool ci = std::getenv("CI") != nullptr && std::string(std::getenv("CI")) == "true";
    if (named == nullptr || access(named, X_OK) != 0) {
      const std::string why =
          "no tmux of 3.4 or later with its own sixel: MURVEX_TMUX_SIXEL names one (scripts/test "
          "builds one from ../shared/vendor/tmux-3.5a.tar.gz)";
      if (ci) FAIL() << why;
      GTEST_SKIP() << "SKIPPED LOUDLY: " << why;
    }
    tmux = named;
    Prepare({EmulatorProgram::kXterm}, false);
  }
};

TEST_F(TmuxOwnSixel, TmuxKeepsThePictureInItsPaneAndOffAHiddenWindow) {
  // Room for a picture of whole cells and whole sixel bands, 4:3 to a pixel, which with 6 x 13
  // cells come as 624 x 468 and 936 x 702.
  Emulator xterm = kEmulators[0];
  xterm.look.columns = 160;
  xterm.look.rows = 56;
  ASSERT_NO_FATAL_FAILURE(Start(xterm));
  std::vector<std::pair<std::string, RgbImage>> shots;
  auto first = WaitForTheStartToBeDecided();
  ASSERT_TRUE(first.has_value());
  shots.emplace_back("start", *first);
  EXPECT_EQ(Tmux({"show", "-gv", "allow-passthrough"}), "off\n");

  Tmux({"new-window", "-t", "chart", "sleep 1000"});
  auto hidden = x->WaitForPicture(*window, NoPicture, kPatience);
  ASSERT_TRUE(hidden && NoPicture(*hidden)) << "the picture stayed over another window";
  Tmux({"select-window", "-t", "chart:0"});
  auto back = WaitForTheChartAlone("select-window back");
  ASSERT_TRUE(back.has_value());
  shots.emplace_back("window_back", *back);
  ExpectTheSnapshotIn(shots, std::vector<const Emulator*>(shots.size(), &xterm), "own_sixel");
}

// Started with no terminal attached (new-session -d, of a size of tmux's own): nothing is drawn
// until a terminal attaches, then the chart shows as that terminal can show it, in its pane.
TEST_P(TmuxPixelRun, ADetachedStartShowsOnceATerminalAttaches) {
  const std::string chart = std::string(MURVEX_BINARY) +
                            " --display=terminal --snapshot=" + snapshot.string() + "; echo $? > " +
                            status.string() + "; sleep 1000";
  const std::string folder = std::filesystem::path(tmux).parent_path().string();
  RunPiped({"env", "-u", "TMUX", "-u", "TMUX_PANE", tmux, "-S", socket.string(), "-f",
            (directory / "tmux.conf").string(), "new-session", "-d", "-s", "chart", "-x", "160",
            "-y", "49", chart},
           {}, seconds(10), "/usr/bin/env");
  ASSERT_TRUE(PollUntil(
      [&] {
        return Tmux({"list-clients", "-t", "chart", "-F", "#{client_control_mode}"}).find('1') !=
               std::string::npos;
      },
      kPatience))
      << "the chart did not start";
  const std::filesystem::path sent = directory / "sent";
  Tmux({"pipe-pane", "-t", "%0", "-o", "cat >> " + sent.string()});
  std::this_thread::sleep_for(milliseconds(2200));
  EXPECT_EQ(ReadAll(sent).size(), 0u) << "bytes sent while no terminal was attached";
  ASSERT_NO_FATAL_FAILURE(AttachFrom(GetParam()));
  auto shown = WaitForTheChartAlone("a terminal attached");
  ASSERT_TRUE(shown.has_value());
  ExpectTheSnapshotIn({{"attached", *shown}}, {&GetParam()},
                      std::string(GetParam().name) + "_detached_start");
}

}  // namespace
}  // namespace murvex::testing
