// murvex_bench: what showing the chart costs in each display. Runs the built program in a real
// pseudo-terminal (and, for the window, on an X server: its own Xvfb, or the desktop's with
// --desktop) and prints a table:
//   start to chart   from starting the program to the chart being on view (median of --runs)
//   CPU waiting      share of one core while the chart waits for a key (over --seconds)
//   clock delay      how long after the second turns the clock line shows the new second
//   bytes per tick   what the terminal is sent for each redraw of the clock
// Nothing here is a test: the figures vary with the machine, and nothing is asserted.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/views/window/picture_area.h"
#include "process_cpu.h"
#include "support/pty_process.h"
#include "support/x_window.h"
#include "support/xvfb_server.h"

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
  int runs = 5;
  int seconds = 5;
  bool desktop = false;  // the window on $DISPLAY instead of a private Xvfb
};

struct Row {
  std::string display;
  std::vector<double> start_ms;
  double cpu_percent = -1;
  std::vector<double> delay_ms;
  std::vector<double> tick_bytes;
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

std::string Figures(std::vector<double> values, const char* unit) {
  if (values.empty()) return "-";
  std::sort(values.begin(), values.end());
  char text[64];
  std::snprintf(text, sizeof text, "%.1f / %.1f %s", values[values.size() / 2], values.back(),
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

// The share of one core the program uses over `seconds`, while `watch` runs in this process.
template <typename Watch>
double CpuWhile(PtyProcess& run, int seconds, Watch watch) {
  const double cpu_before = CpuSeconds(run.Pid());
  const auto start = Clock::now();
  watch(start + std::chrono::seconds(seconds));
  const double cpu_after = CpuSeconds(run.Pid());
  return 100.0 * (cpu_after - cpu_before) / (MsSince(start) / 1000.0);
}

// The clock line on the terminal grid: row 20 from column 4.
std::string ClockText(const VtermScreen& screen) { return screen.Text(4, 20, 27); }

Row MeasureTerminal(const Options& options) {
  Row row;
  row.display = "terminal";
  for (int i = 0; i < options.runs; ++i) {
    const auto start = Clock::now();
    PtyProcess run(Program(options, "terminal"));
    if (!run.WaitForText("Current Date:", kPatience)) {
      row.note = "the chart did not show";
      return row;
    }
    row.start_ms.push_back(MsSince(start));
    End(run);
  }
  PtyProcess run(Program(options, "terminal"));
  run.WaitForText("Current Time:", kPatience);
  row.cpu_percent = CpuWhile(run, options.seconds, [&](Clock::time_point until) {
    std::string clock = ClockText(run.Screen());
    size_t sent = run.Output().size();
    while (Clock::now() < until) {
      const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
      if (!run.WaitUntil([&](const VtermScreen& s) { return ClockText(s) != clock; }, left)) break;
      row.delay_ms.push_back(MsIntoSecond());
      row.tick_bytes.push_back(static_cast<double>(run.Output().size() - sent));
      sent = run.Output().size();
      clock = ClockText(run.Screen());
    }
  });
  End(run);
  return row;
}

Row MeasureNone(const Options& options) {
  Row row;
  row.display = "none";
  PtyProcess run(Program(options, "none"));
  if (!run.WaitForRawMode(kPatience)) {
    row.note = "the program did not wait";
    return row;
  }
  row.cpu_percent = CpuWhile(run, options.seconds, [&](Clock::time_point until) {
    run.Pump(std::chrono::duration_cast<milliseconds>(until - Clock::now()));
  });
  End(run);
  row.note = "the chart is drawn in memory only";
  return row;
}

// A part of the picture, where the window shows it.
struct Region {
  int x, y, width, height;
};
Region InWindow(const PictureArea& area, int x, int y, int width, int height) {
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
  auto open_chart = [&](std::optional<double>* start_ms) -> std::optional<XWindowClient::WindowId> {
    const auto start = Clock::now();
    auto run = std::make_unique<PtyProcess>(program);
    std::optional<XWindowClient::WindowId> window;
    while (!window && MsSince(start) < static_cast<double>(kPatience.count())) {
      window = x.WaitForWindow("MURVEX", milliseconds(0));
      if (!window) std::this_thread::sleep_for(milliseconds(1));
    }
    if (window && start_ms != nullptr) *start_ms = UntilInk(x, *window, start, 20, 260, 320, 8);
    End(*run);
    return window;
  };
  for (int i = 0; i < options.runs; ++i) {
    std::optional<double> start_ms;
    if (!open_chart(&start_ms) || !start_ms) {
      row.note = "no window showed the chart";
      return row;
    }
    row.start_ms.push_back(*start_ms);
  }

  PtyProcess run(program);
  auto window = x.WaitForWindow("MURVEX", kPatience);
  if (!window || !UntilInk(x, *window, Clock::now(), 20, 275, 100, 8)) {
    row.note = "no window showed the clock";
    End(run);
    return row;
  }
  const auto size = x.SizeOf(*window).value_or(std::pair{640, 480});
  const Region seconds = InWindow(PictureAreaIn(size.first, size.second), 180, 275, 56, 8);
  // The reads below cost the X server, not the program; the program's share is what counts.
  row.cpu_percent = CpuWhile(run, options.seconds, [&](Clock::time_point until) {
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

void PrintTable(const std::vector<Row>& rows, const Options& options) {
  std::printf("MURVEX display costs (%d runs for the start, %d s waiting for a key)\n\n",
              options.runs, options.seconds);
  std::printf("%-34s %-21s %-12s %-21s %-17s\n", "display", "start to chart", "CPU waiting",
              "clock delay", "bytes per tick");
  std::printf("%-34s %-21s %-12s %-21s %-17s\n", "", "median / max", "", "median / max",
              "median / max");
  for (const Row& row : rows) {
    char cpu[32] = "-";
    if (row.cpu_percent >= 0) std::snprintf(cpu, sizeof cpu, "%.2f %%", row.cpu_percent);
    std::printf("%-34s %-21s %-12s %-21s %-17s %s\n", row.display.c_str(),
                Figures(row.start_ms, "ms").c_str(), cpu, Figures(row.delay_ms, "ms").c_str(),
                Figures(row.tick_bytes, "B").c_str(), row.note.c_str());
  }
}

int Run(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.starts_with("--binary=")) {
      options.binary = argument.substr(9);
    } else if (argument.starts_with("--runs=")) {
      options.runs = std::max(1, std::atoi(argument.c_str() + 7));
    } else if (argument.starts_with("--seconds=")) {
      options.seconds = std::max(1, std::atoi(argument.c_str() + 10));
    } else if (argument == "--desktop") {
      options.desktop = true;
    } else {
      std::fprintf(stderr,
                   "usage: murvex_bench [--binary=PATH] [--runs=N] [--seconds=S] [--desktop]\n");
      return 2;
    }
  }
  std::vector<Row> rows;
  rows.push_back(MeasureTerminal(options));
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
  PrintTable(rows, options);
  return 0;
}

}  // namespace
}  // namespace murvex::bench

int main(int argc, char** argv) { return murvex::bench::Run(argc, argv); }
