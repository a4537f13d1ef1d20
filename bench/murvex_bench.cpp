// murvex_bench: what running MURVEX costs. Runs the built program as a person meets it, in a real
// pseudo-terminal (and, for the window, on an X server: its own Xvfb, or the desktop's with
// --desktop), and prints:
//   headless run     `murvex --display=none </dev/null` against `df -B1 .`, run pair by pair
//   per display      start to the complete chart (clock line included), wakeups a second and
//                    CPU while the chart waits for a key, the peak resident memory
//   clock delay      how long after the wall clock's second turns the terminal receives the new
//                    second, over --ticks ticks (median, p99, max), and the bytes of a tick
//   silent terminal  start to the complete chart in a terminal that answers none of the questions
//                    (a serial line, some SSH set-ups), plain, with --terminal-graphics=blocks,
//                    and with TMUX set where the `tmux` on PATH hangs
//   stuck drive      how long a caller capturing the output, x=$(murvex --drive=A:STUCK a), waits
//                    when the drive's server takes questions and never answers
//   character grid  for terminals of 80 x 24, 120 x 40, 160 x 50 and 240 x 70 cells, in the 16
//                    colours and in 24-bit colour, and with the sextants of a terminal that
//                    names itself kitty: the bytes of the first screen (up to the clock line)
//                    and of each clock tick after it (median / max)
//   pixel views     for the terminal views that show pixels (kitty graphics, sixel), at the
//                    picture size of 1280 x 960 in cells of 9 x 20, the terminal's answers
//                    scripted: the bytes of the first picture, the time from the start to its
//                    last byte, the bytes of a tick of the units digit and of the minute (seen
//                    only when --seconds spans a minute)
//   --watch          a steady drive and one that changes every second (a tmpfs the bench fills):
//                    CPU and wakeups a second of the program and of its children (the drive's
//                    asker, the headless watch's writer), the processes it starts, the bytes sent
//                    per changed second for each way of showing, the delay from the change to
//                    the changed legend on the terminal, and the cost of a headless rewrite
// Nothing here is a test: the figures vary with the machine, and nothing is asserted.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fork_count.h"
#include "platform/screen/picture_area.h"
#include "platform/terminal/terminal_probe.h"
#include "process_cpu.h"
#include "support/piped_process.h"
#include "support/private_mounts.h"
#include "support/pty_process.h"
#include "support/x_window.h"
#include "support/xvfb_server.h"

extern char** environ;

namespace murvex::bench {
namespace {

using testing::PtyOptions;
using testing::PtyProcess;
using testing::RgbImage;
using testing::VtermScreen;
using testing::XWindowClient;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kPatience{10000};

struct Options {
  std::string binary = MURVEX_BINARY;
  int runs = 5;                // starts measured per display
  int seconds = 10;            // waiting measured per display
  int ticks = 120;             // clock ticks for the delay
  int pairs = 20;              // headless runs against df
  bool desktop = false;        // the window on $DISPLAY instead of a private Xvfb
  bool watch_only = false;     // only the --watch figures
  bool grid_only = false;      // only the character grid's table
  bool headless_only = false;  // only the headless runs against their floors
  bool silent_only = false;    // only the silent terminal's table
};

struct Row {
  std::string display;
  std::vector<double> start_ms;
  double wakeups_per_s = -1;
  double cpu_percent = -1;
  long peak_kib = -1;
  std::vector<double> delay_ms;
  std::string note;
};

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// How far the wall clock is past its last whole second, in milliseconds: for a redraw seen just
// after the second turned, its delay.
double MsIntoSecond() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(now).count() %
                             1000000) /
         1000.0;
}

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const size_t at =
      std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())));
  return values[at];
}

std::string MedianMax(const std::vector<double>& values, const char* unit) {
  if (values.empty()) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%.1f / %.1f %s", Quantile(values, 0.5), Quantile(values, 1.0),
                unit);
  return text;
}

PtyOptions Program(const Options& options, const std::string& display) {
  PtyOptions pty;
  pty.binary = options.binary;
  pty.arguments = {"--display=" + display};
  pty.environment["TERM"] = "xterm-256color";
  pty.unset_environment = {"NO_COLOR", "DISPLAY", "WAYLAND_DISPLAY", "COLORTERM"};
  return pty;
}

void End(PtyProcess& run) {
  run.Send("x");
  run.WaitForExit(kPatience);
}

// Wakeups a second and the share of one core the program uses while `watch` runs here, and its
// peak memory at the end.
template <typename Watch>
void CostWhile(PtyProcess& run, Row& row, Watch watch) {
  const double cpu_before = CpuSeconds(run.Pid());
  const long switches_before = ContextSwitches(run.Pid());
  const auto start = Clock::now();
  watch();
  const double seconds = MsSince(start) / 1000.0;
  row.cpu_percent = 100.0 * (CpuSeconds(run.Pid()) - cpu_before) / seconds;
  row.wakeups_per_s = static_cast<double>(ContextSwitches(run.Pid()) - switches_before) / seconds;
  row.peak_kib = PeakResidentKib(run.Pid());
}

// The clock line on the terminal grid: row 20 from column 4.
std::string ClockText(const VtermScreen& screen) { return screen.Text(4, 20, 27); }

Row MeasureTerminal(const Options& options, std::vector<double>& delays,
                    std::vector<double>& tick_bytes) {
  Row row;
  row.display = "terminal";
  for (int i = 0; i < options.runs; ++i) {
    const auto start = Clock::now();
    PtyProcess run(Program(options, "terminal"));
    // The clock line's label is drawn with the line itself: the chart is complete then.
    if (!run.WaitForText("Current Time:", kPatience)) {
      row.note = "the chart did not show";
      return row;
    }
    row.start_ms.push_back(MsSince(start));
    End(run);
  }
  PtyProcess run(Program(options, "terminal"));
  run.WaitForText("Current Time:", kPatience);
  CostWhile(run, row, [&] { run.Pump(std::chrono::seconds(options.seconds)); });
  // The delay over many ticks, apart from the cost: reading the screen costs this process only.
  std::string clock = ClockText(run.Screen());
  size_t sent = run.Output().size();
  while (static_cast<int>(delays.size()) < options.ticks) {
    if (!run.WaitUntil([&](const VtermScreen& s) { return ClockText(s) != clock; },
                       milliseconds(3000))) {
      break;
    }
    delays.push_back(MsIntoSecond());
    tick_bytes.push_back(static_cast<double>(run.Output().size() - sent));
    sent = run.Output().size();
    clock = ClockText(run.Screen());
  }
  End(run);
  return row;
}

// The character grid at one terminal size and colour depth.
struct GridRow {
  std::string terminal;
  double first_bytes = -1;
  std::vector<double> tick_bytes;
  // From the start to the clock line on view, each of --runs starts: on the wall clock, and the
  // program's own processor time by then (what the first screen costs it, without the bench's
  // reading of the terminal).
  std::vector<double> start_ms;
  std::vector<double> cpu_ms;
  std::string note;
};

// The row of the grid that shows the live clock, wherever the size puts it; empty while none does.
std::string GridClockRow(const VtermScreen& screen) {
  for (int row = 1; row <= screen.Rows(); ++row) {
    std::string text = screen.RowText(row);
    if (text.find("Current Time:") != std::string::npos) return text;
  }
  return "";
}

// One terminal of the grid table. `sextants`: the terminal names itself kitty, which draws them
// itself.
struct GridTerminal {
  int columns;
  int rows;
  bool true_color;
  bool sextants;
};

PtyOptions GridProgram(const Options& options, const GridTerminal& terminal) {
  PtyOptions pty = Program(options, "terminal");
  if (terminal.sextants) pty.answers = {{"\x1b[>0q\x1b[c", "\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;c"}};
  pty.arguments.push_back("--terminal-graphics=blocks");
  pty.columns = terminal.columns;
  pty.rows = terminal.rows;
  pty.environment["TERM"] = terminal.true_color ? "xterm-256color" : "xterm";
  if (terminal.true_color) pty.environment["COLORTERM"] = "truecolor";
  return pty;
}

// One start up to the clock line on view: its time and the program's processor time by then.
// False when the chart did not show.
bool TimeGridStart(const PtyOptions& pty, GridRow& row) {
  const auto started = Clock::now();
  PtyProcess run(pty);
  if (!run.WaitUntil([](const VtermScreen& s) { return !GridClockRow(s).empty(); }, kPatience)) {
    row.note = "the chart did not show";
    return false;
  }
  row.start_ms.push_back(MsSince(started));
  row.cpu_ms.push_back(1000.0 * CpuSeconds(run.Pid()));
  End(run);
  return true;
}

// The bytes of the first screen and of the ticks after it.
void MeasureGridBytes(const PtyOptions& pty, GridRow& row) {
  PtyProcess run(pty);
  if (!run.WaitUntil([](const VtermScreen& s) { return !GridClockRow(s).empty(); }, kPatience)) {
    row.note = "the chart did not show";
    return;
  }
  row.first_bytes = static_cast<double>(run.Output().size());
  std::string clock = GridClockRow(run.Screen());
  size_t sent = run.Output().size();
  for (int tick = 0; tick < 3; ++tick) {
    if (!run.WaitUntil([&](const VtermScreen& s) { return GridClockRow(s) != clock; },
                       milliseconds(3000))) {
      break;
    }
    row.tick_bytes.push_back(static_cast<double>(run.Output().size() - sent));
    sent = run.Output().size();
    clock = GridClockRow(run.Screen());
  }
  End(run);
}

void PrintGridTable(const std::vector<GridRow>& rows) {
  std::printf("\ncharacter grid (--terminal-graphics=blocks)\n");
  std::printf("%-34s %-14s %-17s %-19s %-19s\n", "terminal", "first screen", "clock tick",
              "start to screen", "CPU to screen");
  std::printf("%-34s %-14s %-17s %-19s %-19s\n", "", "", "median / max", "median / max",
              "median / max");
  for (const GridRow& row : rows) {
    char first[32] = "-";
    if (row.first_bytes >= 0) std::snprintf(first, sizeof first, "%.0f B", row.first_bytes);
    std::printf("%-34s %-14s %-17s %-19s %-19s %s\n", row.terminal.c_str(), first,
                MedianMax(row.tick_bytes, "B").c_str(), MedianMax(row.start_ms, "ms").c_str(),
                MedianMax(row.cpu_ms, "ms").c_str(), row.note.c_str());
  }
}

// A terminal that answers nothing: one answer to a question never asked keeps the emulator's
// own replies back.
struct SilentCase {
  const char* name;
  std::vector<std::string> arguments;
  bool tmux_hangs;
};

void MeasureAndPrintSilentStart(const Options& options) {
  // A `tmux` that never answers, first on PATH, for a run that believes itself in a pane.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("murvex-bench-tmux-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  {
    std::ofstream script(folder / "tmux");
    script << "#!/bin/sh\nexec sleep 60\n";
  }
  std::filesystem::permissions(folder / "tmux", std::filesystem::perms::owner_all);
  const char* path = std::getenv("PATH");
  const SilentCase cases[] = {
      {"auto", {}, false},
      {"--terminal-graphics=blocks", {"--terminal-graphics=blocks"}, false},
      {"TMUX set, tmux hangs", {}, true},
  };
  std::printf("\nsilent terminal: start to chart (clock line on view)\n");
  std::printf("%-34s %-19s\n", "run", "median / max");
  for (const SilentCase& c : cases) {
    std::vector<double> start_ms;
    std::string note;
    for (int i = 0; i < options.runs; ++i) {
      PtyOptions pty = Program(options, "terminal");
      pty.arguments.insert(pty.arguments.end(), c.arguments.begin(), c.arguments.end());
      pty.answers = {{"\x01never asked", ""}};
      if (c.tmux_hangs) {
        pty.environment["TMUX"] = (folder / "socket").string() + ",1,0";
        pty.environment["TMUX_PANE"] = "%0";
        pty.environment["PATH"] = folder.string() + ":" + (path != nullptr ? path : "/usr/bin");
      }
      const auto start = Clock::now();
      PtyProcess run(pty);
      if (!run.WaitForText("Current Time:", kPatience)) {
        note = "the chart did not show";
        break;
      }
      start_ms.push_back(MsSince(start));
      End(run);
    }
    std::printf("%-34s %-19s %s\n", c.name, MedianMax(start_ms, "ms").c_str(), note.c_str());
  }
  std::filesystem::remove_all(folder);
}

void MeasureAndPrintGrid(const Options& options) {
  std::vector<GridTerminal> terminals;
  for (auto [columns, rows] :
       {std::pair{80, 24}, std::pair{120, 40}, std::pair{160, 50}, std::pair{240, 70}}) {
    terminals.push_back({columns, rows, false, false});
    terminals.push_back({columns, rows, true, false});
    terminals.push_back({columns, rows, true, true});
  }
  std::vector<GridRow> grid_rows(terminals.size());
  for (size_t i = 0; i < terminals.size(); ++i) {
    const GridTerminal& terminal = terminals[i];
    grid_rows[i].terminal = std::to_string(terminal.columns) + " x " +
                            std::to_string(terminal.rows) +
                            (terminal.true_color ? ", 24-bit colour" : ", 16 colours") +
                            (terminal.sextants ? ", sextants" : "");
  }
  // The starts go round the terminals in turn, so that the machine's drift (its load, its
  // clock) falls on every size alike.
  for (int start = 0; start < options.runs; ++start) {
    for (size_t i = 0; i < terminals.size(); ++i) {
      if (grid_rows[i].note.empty())
        TimeGridStart(GridProgram(options, terminals[i]), grid_rows[i]);
    }
  }
  for (size_t i = 0; i < terminals.size(); ++i) {
    if (grid_rows[i].note.empty())
      MeasureGridBytes(GridProgram(options, terminals[i]), grid_rows[i]);
  }
  PrintGridTable(grid_rows);
}

Row MeasureNone(const Options& options) {
  Row row;
  row.display = "none";
  PtyProcess run(Program(options, "none"));
  if (!run.WaitForRawMode(kPatience)) {
    row.note = "the program did not wait";
    return row;
  }
  CostWhile(run, row, [&] { run.Pump(std::chrono::seconds(options.seconds)); });
  End(run);
  row.note = "the chart is drawn in memory only";
  return row;
}

// The children of `pid` that run (of any of its threads): for the program, the asker and the
// headless watch's writer (the start's free-space child may linger as a zombie).
std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> running;
  std::error_code failed;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", failed)) {
    std::ifstream children(task.path() / "children");
    for (pid_t child = -1; children >> child;) {
      std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
      std::string id, name, state;
      stat >> id >> name >> state;
      if (state != "Z") running.push_back(child);
    }
  }
  return running;
}

// A part of the picture, where the window shows it.
struct Region {
  int x, y, width, height;
};
Region InWindow(const PixelRect& area, int x, int y, int width, int height) {
  const int left = area.x + x * area.width / 640;
  const int top = area.y + y * area.height / 350;
  return Region{left, top, std::max(1, width * area.width / 640),
                std::max(1, height * area.height / 350)};
}

bool HasInk(const RgbImage& image) {
  for (const auto& pixel : image.pixels) {
    if (pixel != image.pixels.front()) return true;
  }
  return false;
}

// Waits until the window shows ink in the picture's region (x, y, width, height); the time, or
// nothing.
std::optional<double> UntilInk(XWindowClient& x, XWindowClient::WindowId window,
                               Clock::time_point start, int px, int py, int pw, int ph) {
  while (MsSince(start) < static_cast<double>(kPatience.count())) {
    if (const auto size = x.SizeOf(window)) {
      const Region r = InWindow(PictureAreaIn(size->first, size->second), px, py, pw, ph);
      if (auto part = x.Capture(window, r.x, r.y, r.width, r.height); part && HasInk(*part)) {
        return MsSince(start);
      }
    }
    std::this_thread::sleep_for(milliseconds(1));
  }
  return std::nullopt;
}

// `renderer`: a driver for SDL_RENDER_DRIVER, or empty for the program's own choice.
Row MeasureWindow(const Options& options, const std::string& display, const std::string& renderer) {
  Row row;
  row.display = renderer.empty() ? "window" : "window, SDL_RENDER_DRIVER=" + renderer;
  PtyOptions program = Program(options, "window");
  program.unset_environment = {"NO_COLOR", "WAYLAND_DISPLAY"};
  program.environment["DISPLAY"] = display;
  if (!renderer.empty()) program.environment["SDL_RENDER_DRIVER"] = renderer;
  XWindowClient x(display);
  if (!x.Connected()) {
    row.note = "cannot reach the X server " + display;
    return row;
  }
  // As on a desktop with no session bus: whatever the run leaves behind (a bus started for it)
  // is adopted here, and counted.
  program.unset_environment.insert(program.unset_environment.end(),
                                   {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"});
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  const std::vector<pid_t> before = ChildrenOf(getpid());
  int left = 0;
  for (int i = 0; i < options.runs; ++i) {
    const auto start = Clock::now();
    PtyProcess run(program);
    // The program's own window, whatever else is called MURVEX on this desktop.
    auto window = x.WaitForWindowOf(run.Pid(), kPatience);
    // The clock line's label: the complete chart.
    std::optional<double> start_ms;
    if (window) start_ms = UntilInk(x, *window, start, 20, 275, 100, 8);
    End(run);
    if (!start_ms) {
      row.note = "no window showed the chart";
      return row;
    }
    row.start_ms.push_back(*start_ms);
    for (const pid_t pid : ChildrenOf(getpid())) {
      if (std::find(before.begin(), before.end(), pid) != before.end()) continue;
      ++left;
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  row.note = std::to_string(left) + " processes left by " + std::to_string(options.runs) + " runs";

  PtyProcess run(program);
  auto window = x.WaitForWindowOf(run.Pid(), kPatience);
  if (!window || !UntilInk(x, *window, Clock::now(), 20, 275, 100, 8)) {
    row.note = "no window showed the clock";
    End(run);
    return row;
  }
  const auto size = x.SizeOf(*window).value_or(std::pair{640, 480});
  const Region seconds = InWindow(PictureAreaIn(size.first, size.second), 180, 275, 56, 8);
  // Reading the window costs the X server and this process, not the program.
  CostWhile(run, row, [&] {
    const auto until = Clock::now() + std::chrono::seconds(options.seconds);
    auto last = x.Capture(*window, seconds.x, seconds.y, seconds.width, seconds.height);
    while (last && Clock::now() < until) {
      std::this_thread::sleep_for(milliseconds(1));
      auto now = x.Capture(*window, seconds.x, seconds.y, seconds.width, seconds.height);
      if (now && now->pixels != last->pixels) {
        row.delay_ms.push_back(MsIntoSecond());
        last = std::move(now);
      }
    }
  });
  End(run);
  return row;
}

// One run of `argv` with standard input and output at /dev/null: its time from start to exit in
// milliseconds (-1 on failure) and the minor page faults of it and of the children it collected.
struct TimedResult {
  double ms = -1;
  long faults = -1;
};
TimedResult TimedRun(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  std::vector<std::string> texts = arguments;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t child = 0;
  const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return {};
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double ms = MsSince(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return TimedResult{.ms = ms, .faults = usage.ru_minflt};
}

// A run of MURVEX against a run of its floor (df, or the bench's minimal C program), one after
// the other, pair by pair.
struct Pair {
  std::string name;
  std::vector<std::string> murvex, floor;
  std::vector<double> murvex_ms, floor_ms, ratio, murvex_faults, floor_faults;
};

Pair PairOf(std::string name, std::vector<std::string> murvex, std::vector<std::string> floor) {
  Pair pair;
  pair.name = std::move(name);
  pair.murvex = std::move(murvex);
  pair.floor = std::move(floor);
  return pair;
}

void MeasurePair(const Options& options, Pair& pair) {
  // Once each first, so that neither pays for a cold cache.
  TimedRun(pair.murvex);
  TimedRun(pair.floor);
  for (int i = 0; i < options.pairs; ++i) {
    const TimedResult murvex = TimedRun(pair.murvex);
    const TimedResult floor = TimedRun(pair.floor);
    if (murvex.ms < 0 || floor.ms <= 0) continue;
    pair.murvex_ms.push_back(murvex.ms);
    pair.floor_ms.push_back(floor.ms);
    pair.ratio.push_back(murvex.ms / floor.ms);
    pair.murvex_faults.push_back(static_cast<double>(murvex.faults));
    pair.floor_faults.push_back(static_cast<double>(floor.faults));
  }
}

long FileBytes(const std::string& path) {
  struct stat found {};
  return stat(path.c_str(), &found) == 0 ? static_cast<long>(found.st_size) : -1;
}

struct Headless {
  std::vector<Pair> pairs;
  long murvex_png_bytes = -1, floor_png_bytes = -1;
};

// The headless run and `--drives` against df, and --snapshot against the floor program that
// writes one palette PNG of the same size.
Headless MeasureHeadless(const Options& options) {
  Headless result;
  const std::string folder =
      std::filesystem::temp_directory_path() / ("murvex-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string murvex_png = folder + "/murvex.png";
  const std::string floor_png = folder + "/floor.png";
  result.pairs = {
      PairOf("murvex --display=none  /  df -B1 .", {options.binary, "--display=none"},
             {"df", "-B1", "."}),
      PairOf("floor program (statvfs)  /  df -B1 .", {MURVEX_FLOOR_BINARY}, {"df", "-B1", "."}),
      PairOf("murvex --drives  /  df -B1", {options.binary, "--drives"}, {"df", "-B1"}),
      PairOf("murvex --drives --json  /  df -B1", {options.binary, "--drives", "--json"},
             {"df", "-B1"}),
      PairOf("--display=none --snapshot  /  floor with PNG",
             {options.binary, "--display=none", "--snapshot=" + murvex_png},
             {MURVEX_FLOOR_BINARY, floor_png})};
  for (Pair& pair : result.pairs) MeasurePair(options, pair);
  result.murvex_png_bytes = FileBytes(murvex_png);
  result.floor_png_bytes = FileBytes(floor_png);
  std::filesystem::remove_all(folder);
  return result;
}

void PrintHeadless(const Headless& headless) {
  std::printf(
      "headless runs, pair by pair (median / min / max; page faults: median, with the "
      "children each collected)\n");
  std::printf("  %-46s %-22s %-22s %-22s %s\n", "murvex  /  floor", "murvex ms", "floor ms",
              "ratio", "faults");
  for (const Pair& pair : headless.pairs) {
    if (pair.ratio.empty()) {
      std::printf("  %-46s (no run succeeded)\n", pair.name.c_str());
      continue;
    }
    char murvex[48], floor[48], ratio[48];
    std::snprintf(murvex, sizeof murvex, "%.2f / %.2f / %.2f", Quantile(pair.murvex_ms, 0.5),
                  Quantile(pair.murvex_ms, 0), Quantile(pair.murvex_ms, 1));
    std::snprintf(floor, sizeof floor, "%.2f / %.2f / %.2f", Quantile(pair.floor_ms, 0.5),
                  Quantile(pair.floor_ms, 0), Quantile(pair.floor_ms, 1));
    std::snprintf(ratio, sizeof ratio, "%.2f / %.2f / %.2f x", Quantile(pair.ratio, 0.5),
                  Quantile(pair.ratio, 0), Quantile(pair.ratio, 1));
    std::printf("  %-46s %-22s %-22s %-22s %.0f / %.0f\n", pair.name.c_str(), murvex, floor, ratio,
                Quantile(pair.murvex_faults, 0.5), Quantile(pair.floor_faults, 0.5));
  }
  std::printf("  snapshot PNG: murvex %ld B, floor %ld B\n\n", headless.murvex_png_bytes,
              headless.floor_png_bytes);
}

// x=$(murvex --display=none --drive=A:STUCK a): until the captured output ends, in milliseconds.
std::string MeasureStuckCapture(const Options& options) {
  testing::StuckMount stuck;
  if (!stuck.Error().empty()) return "- (" + stuck.Error() + ")";
  const auto start = Clock::now();
  testing::PipedResult run =
      testing::RunPiped({"--display=none", "--drive=A:" + stuck.Path(), "a:"}, {},
                        std::chrono::seconds(30), options.binary);
  const double ms = MsSince(start);
  char text[96];
  std::snprintf(text, sizeof text, "%.0f ms%s", ms,
                run.streams_ended ? "" : " (the output was still held when the wait gave up)");
  return text;
}

struct PixelRow {
  std::string kind;
  std::vector<double> first_bytes;
  std::vector<double> start_ms;
  std::vector<double> units_bytes;
  std::vector<double> minute_bytes;
  std::string note;
};

struct PixelKind {
  const char* name;
  const char* tail;           // the program's parameters: "" or "/m"
  std::string reply;          // what the terminal answers to the probe
  std::string picture_start;  // what begins the whole picture
  std::string picture_end;    // what ends it, after its start
};

const std::string kKittyOk = "\x1b_Gi=31;OK\x1b\\";
// A terminal that shows kitty images and edits them (kitty names itself), one that shows them
// but edits none (as konsole), and a VT340 whose largest sixel image holds the picture.
const PixelKind kPixelKinds[] = {
    {"kitty, standard", "", kKittyOk + "\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;c", "\x1b_Ga=T", "m=0"},
    {"kitty, mono", "/m", kKittyOk + "\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;c", "\x1b_Ga=T", "m=0"},
    {"kitty without frame edits, standard", "", kKittyOk + "\x1b[?62;1;4c", "\x1b_Ga=T", "m=0"},
    {"kitty without frame edits, mono", "/m", kKittyOk + "\x1b[?62;1;4c", "\x1b_Ga=T", "m=0"},
    {"sixel, standard", "", "\x1b[?2;0;2000;2000S\x1b[?63;1;2;4c", "\x1bP", "\x1b\\"},
    {"sixel, mono", "/m", "\x1b[?2;0;2000;2000S\x1b[?63;1;2;4c", "\x1bP", "\x1b\\"},
};

PixelRow MeasurePixels(const Options& options, const PixelKind& kind) {
  PixelRow row;
  row.kind = kind.name;
  PtyOptions pty = Program(options, "terminal");
  if (*kind.tail != '\0') pty.arguments.push_back(kind.tail);
  // 1280 x 960 is the largest 4:3 picture in 143 x 48 cells of 9 x 20 (one row is kept free).
  pty.columns = 143;
  pty.rows = 49;
  pty.cell_width_px = 9;
  pty.cell_height_px = 20;
  pty.answers = {{ProbeQuestions(), kind.reply}};
  // Where the whole picture ends in the output; npos while it has not.
  auto picture_end = [&](const std::string& output, size_t& begin) {
    const size_t probe = output.find(ProbeQuestions());
    if (probe == std::string::npos) return std::string::npos;
    begin = output.find(kind.picture_start, probe + ProbeQuestions().size());
    if (begin == std::string::npos) return std::string::npos;
    const size_t end = output.find(kind.picture_end, begin);
    if (end == std::string::npos) return std::string::npos;
    const size_t terminator = output.find("\x1b\\", end);
    return terminator == std::string::npos ? terminator : terminator + 2;
  };
  for (int i = 0; i < options.runs; ++i) {
    const auto start = Clock::now();
    PtyProcess run(pty);
    size_t begin = 0;
    if (!run.WaitUntil(
            [&](const VtermScreen&) {
              return picture_end(run.Output(), begin) != std::string::npos;
            },
            kPatience)) {
      row.note = "no picture came";
      return row;
    }
    row.start_ms.push_back(MsSince(start));
    row.first_bytes.push_back(static_cast<double>(picture_end(run.Output(), begin) - begin));
    End(run);
  }
  PtyProcess run(pty);
  size_t begin = 0;
  run.WaitUntil(
      [&](const VtermScreen&) { return picture_end(run.Output(), begin) != std::string::npos; },
      kPatience);
  // The first tick may still draw the clock's label; the ticks after it are the clock's own.
  size_t sent = run.Output().size();
  bool first_tick = true;
  const auto until = Clock::now() + std::chrono::seconds(options.seconds);
  while (Clock::now() < until) {
    const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
    if (!run.WaitUntil([&](const VtermScreen&) { return run.Output().size() > sent; }, left)) break;
    const auto second = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // A tick is one write; what the next 50 ms bring belongs to it.
    run.Pump(milliseconds(50));
    const double bytes = static_cast<double>(run.Output().size() - sent);
    sent = run.Output().size();
    if (first_tick) {
      first_tick = false;
      continue;
    }
    if (second % 60 == 0) {
      row.minute_bytes.push_back(bytes);
    } else if (second % 10 != 0) {
      row.units_bytes.push_back(bytes);
    }
  }
  End(run);
  return row;
}

// --watch, on a tmpfs of the bench's own.
struct WatchRow {
  std::string display;
  double steady_cpu_percent = -1;  // the program and its children together
  double steady_wakeups_per_s = -1;
  double asker_steady_cpu_percent = -1;
  double changing_cpu_percent = -1;
  double changing_wakeups_per_s = -1;
  double steady_bytes_per_s = -1;    // what the clock alone sends
  double changing_bytes_per_s = -1;  // the clock and the changed chart
  std::vector<double> delay_ms;      // from the write to the changed legend on the screen
  int steady_forks = -1;             // processes started in as many seconds steady, traced
  std::string note;
};

// A second's worth of change: 64 KiB more on the drive.
void Grow(const std::string& folder, int step) {
  std::ofstream(folder + "/grow-" + std::to_string(step)) << std::string(64 << 10, 'x');
}

// Waits until the wall clock is `ms` past its second.
void UntilIntoSecond(double ms) {
  const double into = MsIntoSecond();
  const double wait = into < ms ? ms - into : 1000.0 - into + ms;
  std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(wait * 1000)));
}

struct Cost {
  double cpu = 0;
  long switches = 0;
  double asker_cpu = 0;
};
Cost CostNow(pid_t pid) {
  double children_cpu = 0;
  for (const pid_t child : ChildrenOf(pid)) children_cpu += std::max(0.0, CpuSeconds(child));
  return Cost{.cpu = CpuSeconds(pid), .switches = ContextSwitches(pid), .asker_cpu = children_cpu};
}

// `legend_row`: the 1-based terminal row that shows the free space; 0 for a picture (its change
// is not read back from the screen).
WatchRow MeasureWatchOn(const Options& options, PtyOptions pty, const std::string& name,
                        int legend_row) {
  WatchRow row;
  row.display = name;
  testing::PrivateMount disk("tmpfs", "size=64m");
  if (!disk.Error().empty()) {
    row.note = disk.Error();
    return row;
  }
  pty.arguments.insert(pty.arguments.begin(), {"--watch", "--drive=A:" + disk.Path()});
  pty.arguments.push_back("a");
  PtyProcess run(pty);
  if (!run.WaitForText("Current Time:", kPatience) && legend_row > 0) {
    row.note = "the chart did not show";
    return row;
  }
  run.Pump(milliseconds(1500));
  // Steady.
  Cost before = CostNow(run.Pid());
  size_t sent = run.Output().size();
  auto start = Clock::now();
  run.Pump(std::chrono::seconds(options.seconds));
  double seconds = MsSince(start) / 1000.0;
  Cost after = CostNow(run.Pid());
  row.steady_cpu_percent =
      100.0 * (after.cpu - before.cpu + after.asker_cpu - before.asker_cpu) / seconds;
  row.asker_steady_cpu_percent = 100.0 * (after.asker_cpu - before.asker_cpu) / seconds;
  row.steady_wakeups_per_s = static_cast<double>(after.switches - before.switches) / seconds;
  row.steady_bytes_per_s = static_cast<double>(run.Output().size() - sent) / seconds;
  // Changing every second, half a second after the clock's beat.
  before = CostNow(run.Pid());
  sent = run.Output().size();
  start = Clock::now();
  for (int step = 0; step < options.seconds; ++step) {
    UntilIntoSecond(500);
    const std::string legend = legend_row > 0 ? run.Screen().Text(1, legend_row, 80) : "";
    Grow(disk.Path(), step);
    const auto written = Clock::now();
    if (legend_row > 0 &&
        run.WaitUntil(
            [&](const VtermScreen& screen) { return screen.Text(1, legend_row, 80) != legend; },
            milliseconds(3000))) {
      row.delay_ms.push_back(MsSince(written));
    } else {
      run.Pump(milliseconds(100));
    }
  }
  run.Pump(milliseconds(1200));
  seconds = MsSince(start) / 1000.0;
  after = CostNow(run.Pid());
  row.changing_cpu_percent =
      100.0 * (after.cpu - before.cpu + after.asker_cpu - before.asker_cpu) / seconds;
  row.changing_wakeups_per_s = static_cast<double>(after.switches - before.switches) / seconds;
  row.changing_bytes_per_s = static_cast<double>(run.Output().size() - sent) / seconds;
  End(run);
  return row;
}

// Headless: the file replaced each second; its size, and what the program costs a second.
WatchRow MeasureWatchHeadless(const Options& options, double& file_bytes) {
  WatchRow row;
  row.display = "none, --snapshot (a rewrite a second)";
  testing::PrivateMount disk("tmpfs", "size=64m");
  if (!disk.Error().empty()) {
    row.note = disk.Error();
    return row;
  }
  const std::string file = disk.Path() + "-watch.png";
  PtyOptions pty = Program(options, "none");
  pty.arguments = {"--display=none", "--watch", "--drive=A:" + disk.Path(), "--snapshot=" + file,
                   "a"};
  PtyProcess run(pty);
  run.WaitForRawMode(kPatience);
  run.Pump(milliseconds(1500));
  Cost before = CostNow(run.Pid());
  auto start = Clock::now();
  run.Pump(std::chrono::seconds(options.seconds));
  double seconds = MsSince(start) / 1000.0;
  Cost after = CostNow(run.Pid());
  row.steady_cpu_percent =
      100.0 * (after.cpu - before.cpu + after.asker_cpu - before.asker_cpu) / seconds;
  row.asker_steady_cpu_percent = 100.0 * (after.asker_cpu - before.asker_cpu) / seconds;
  row.steady_wakeups_per_s = static_cast<double>(after.switches - before.switches) / seconds;
  struct stat found {};
  if (stat(file.c_str(), &found) == 0) file_bytes = static_cast<double>(found.st_size);
  // Traced apart from the CPU's seconds, which the tracing would add to.
  row.steady_forks = ForksDuring(run.Pid(), std::chrono::seconds(options.seconds));
  before = CostNow(run.Pid());
  start = Clock::now();
  for (int step = 0; step < options.seconds; ++step) {
    UntilIntoSecond(500);
    Grow(disk.Path(), step);
  }
  run.Pump(milliseconds(1200));
  seconds = MsSince(start) / 1000.0;
  after = CostNow(run.Pid());
  row.changing_cpu_percent =
      100.0 * (after.cpu - before.cpu + after.asker_cpu - before.asker_cpu) / seconds;
  row.changing_wakeups_per_s = static_cast<double>(after.switches - before.switches) / seconds;
  End(run);
  std::remove(file.c_str());
  row.note = "the clock alone rewrites it each second";
  return row;
}

void PrintWatchTable(const std::vector<WatchRow>& rows, double file_bytes, const Options& options) {
  std::printf("\nMURVEX --watch (%d s steady, then %d s with 64 KiB more each second)\n\n",
              options.seconds, options.seconds);
  std::printf("%-40s %-26s %-20s %-22s %-17s\n", "display", "steady: CPU (children), wk/s",
              "changing: CPU, wk/s", "bytes/s: steady, chg", "change to screen");
  for (const WatchRow& row : rows) {
    char steady[64] = "-";
    char changing[64] = "-";
    char bytes[64] = "-";
    if (row.steady_cpu_percent >= 0) {
      std::snprintf(steady, sizeof steady, "%.3f%% (%.4f%%), %.1f", row.steady_cpu_percent,
                    row.asker_steady_cpu_percent, row.steady_wakeups_per_s);
    }
    if (row.changing_cpu_percent >= 0) {
      std::snprintf(changing, sizeof changing, "%.3f%%, %.1f", row.changing_cpu_percent,
                    row.changing_wakeups_per_s);
    }
    if (row.steady_bytes_per_s >= 0) {
      std::snprintf(bytes, sizeof bytes, "%.0f, %.0f", row.steady_bytes_per_s,
                    row.changing_bytes_per_s);
    }
    std::printf("%-40s %-26s %-20s %-22s %-17s %s\n", row.display.c_str(), steady, changing, bytes,
                MedianMax(row.delay_ms, "ms").c_str(), row.note.c_str());
  }
  if (file_bytes >= 0) std::printf("headless snapshot file: %.0f B a rewrite\n", file_bytes);
  for (const WatchRow& row : rows) {
    if (row.steady_forks >= 0) {
      std::printf("%s: %d processes started in %d s steady\n", row.display.c_str(),
                  row.steady_forks, options.seconds);
    }
  }
}

void MeasureAndPrintWatch(const Options& options) {
  std::vector<WatchRow> rows;
  PtyOptions grid = Program(options, "terminal");
  grid.arguments.push_back("--terminal-graphics=blocks");
  // The free legend's cell row on a 25-row terminal.
  rows.push_back(MeasureWatchOn(options, grid, "terminal, character grid", 22));
  for (const PixelKind& kind : kPixelKinds) {
    if (*kind.tail != '\0') continue;
    PtyOptions pty = Program(options, "terminal");
    pty.columns = 143;
    pty.rows = 49;
    pty.cell_width_px = 9;
    pty.cell_height_px = 20;
    pty.answers = {{ProbeQuestions(), kind.reply}};
    rows.push_back(MeasureWatchOn(options, pty, std::string("terminal, ") + kind.name, 0));
  }
  double file_bytes = -1;
  rows.push_back(MeasureWatchHeadless(options, file_bytes));
  PrintWatchTable(rows, file_bytes, options);
}

void PrintPixelTable(const std::vector<PixelRow>& rows, const Options& options) {
  std::printf(
      "\nMURVEX pixel views at 1280 x 960, cells of 9 x 20 (%d runs for the start, %d s of "
      "ticks)\n\n",
      options.runs, options.seconds);
  std::printf("%-36s %-17s %-21s %-17s %-17s\n", "kind", "first picture", "start to picture",
              "tick, units", "tick, minute");
  std::printf("%-36s %-17s %-21s %-17s %-17s\n", "", "median / max", "median / max", "median / max",
              "median / max");
  for (const PixelRow& row : rows) {
    std::printf("%-36s %-17s %-21s %-17s %-17s %s\n", row.kind.c_str(),
                MedianMax(row.first_bytes, "B").c_str(), MedianMax(row.start_ms, "ms").c_str(),
                MedianMax(row.units_bytes, "B").c_str(), MedianMax(row.minute_bytes, "B").c_str(),
                row.note.c_str());
  }
}

void PrintReport(const Headless& headless, const std::vector<Row>& rows,
                 const std::vector<double>& delays, const std::vector<double>& tick_bytes,
                 const std::string& stuck, const Options& options) {
  std::printf("MURVEX costs (%d starts per display, %d s waiting, %d clock ticks, %d pairs)\n\n",
              options.runs, options.seconds, options.ticks, options.pairs);
  PrintHeadless(headless);
  std::printf("%-34s %-22s %-11s %-10s %-10s %-21s\n", "display", "start to complete chart",
              "wakeups/s", "CPU", "peak RSS", "window clock delay");
  std::printf("%-34s %-22s %-11s %-10s %-10s %-21s\n", "", "median / max", "waiting", "waiting", "",
              "median / max");
  for (const Row& row : rows) {
    char wakeups[32] = "-";
    char cpu[32] = "-";
    char rss[32] = "-";
    if (row.wakeups_per_s >= 0) std::snprintf(wakeups, sizeof wakeups, "%.1f", row.wakeups_per_s);
    if (row.cpu_percent >= 0) std::snprintf(cpu, sizeof cpu, "%.3f %%", row.cpu_percent);
    if (row.peak_kib >= 0)
      std::snprintf(rss, sizeof rss, "%.1f MiB", static_cast<double>(row.peak_kib) / 1024.0);
    std::printf("%-34s %-22s %-11s %-10s %-10s %-21s %s\n", row.display.c_str(),
                MedianMax(row.start_ms, "ms").c_str(), wakeups, cpu, rss,
                MedianMax(row.delay_ms, "ms").c_str(), row.note.c_str());
  }
  std::printf(
      "\nterminal clock delay after the second, %zu ticks: median %.2f ms, p99 %.2f ms, "
      "max %.2f ms\n",
      delays.size(), Quantile(delays, 0.5), Quantile(delays, 0.99), Quantile(delays, 1.0));
  std::printf("terminal bytes sent per clock tick: %s\n", MedianMax(tick_bytes, "B").c_str());
  std::printf("x=$(murvex --display=none --drive=A:STUCK a), a drive that never answers: %s\n",
              stuck.c_str());
}

int Run(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    auto number = [&](size_t prefix) { return std::max(1, std::atoi(argument.c_str() + prefix)); };
    if (argument.starts_with("--binary=")) {
      options.binary = argument.substr(9);
    } else if (argument.starts_with("--runs=")) {
      options.runs = number(7);
    } else if (argument.starts_with("--seconds=")) {
      options.seconds = number(10);
    } else if (argument.starts_with("--ticks=")) {
      options.ticks = number(8);
    } else if (argument.starts_with("--pairs=")) {
      options.pairs = number(8);
    } else if (argument == "--desktop") {
      options.desktop = true;
    } else if (argument == "--watch-only") {
      options.watch_only = true;
    } else if (argument == "--grid-only") {
      options.grid_only = true;
    } else if (argument == "--headless-only") {
      options.headless_only = true;
    } else if (argument == "--silent-only") {
      options.silent_only = true;
    } else {
      std::fprintf(stderr,
                   "usage: murvex_bench [--binary=PATH] [--runs=N] [--seconds=S] [--ticks=N] "
                   "[--pairs=N] [--desktop] [--watch-only] [--grid-only] [--headless-only] "
                   "[--silent-only]\n");
      return 2;
    }
  }
  if (options.watch_only) {
    MeasureAndPrintWatch(options);
    return 0;
  }
  if (options.grid_only) {
    MeasureAndPrintGrid(options);
    return 0;
  }
  if (options.silent_only) {
    MeasureAndPrintSilentStart(options);
    return 0;
  }
  const Headless headless = MeasureHeadless(options);
  if (options.headless_only) {
    PrintHeadless(headless);
    return 0;
  }
  std::vector<Row> rows;
  std::vector<double> delays;
  std::vector<double> tick_bytes;
  rows.push_back(MeasureTerminal(options, delays, tick_bytes));
  std::optional<testing::XvfbServer> server;
  std::string display;
  if (options.desktop) {
    const char* own = std::getenv("DISPLAY");
    display = own != nullptr ? own : "";
  } else {
    server.emplace();
    if (server->Error().empty()) display = server->Display();
  }
  if (display.empty()) {
    Row row;
    row.display = "window";
    row.note = server ? server->Error() : std::string("DISPLAY is not set");
    rows.push_back(row);
  } else {
    rows.push_back(MeasureWindow(options, display, ""));
    rows.push_back(MeasureWindow(options, display, "opengl"));
  }
  rows.push_back(MeasureNone(options));
  const std::string stuck = MeasureStuckCapture(options);
  PrintReport(headless, rows, delays, tick_bytes, stuck, options);
  MeasureAndPrintSilentStart(options);
  std::vector<PixelRow> pixel_rows;
  for (const PixelKind& kind : kPixelKinds) pixel_rows.push_back(MeasurePixels(options, kind));
  PrintPixelTable(pixel_rows, options);
  MeasureAndPrintGrid(options);
  MeasureAndPrintWatch(options);
  return 0;
}

}  // namespace
}  // namespace murvex::bench

int main(int argc, char** argv) { return murvex::bench::Run(argc, argv); }
