// murvex_bench: what showing the chart costs in each display. Runs the built program in a real
// pseudo-terminal (and, for the window, on an X server: its own Xvfb, or the desktop's with
// --desktop) and prints a table:
//   start to chart   from starting the program to the chart being on view (median of --runs)
//   CPU waiting      share of one core while the chart waits for a key (over --seconds)
//   clock delay      how long after the second turns the clock line shows the new second
//   bytes per tick   what the terminal is sent for each redraw of the clock
// and a second table for the terminal views that show pixels (kitty graphics, sixel), at the
// picture size of 1280 x 960 in cells of 9 x 20, the terminal's answers scripted:
//   first picture    the bytes of the whole picture as first sent
//   start to picture from starting the program to the last byte of that picture
//   tick             the bytes of a clock tick that changes the units digit, and of one that
//                    changes the minute (seen only when the run waits across a minute)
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

#include "platform/views/terminal_pixels/terminal_probe.h"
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
                Figures(row.first_bytes, "B").c_str(), Figures(row.start_ms, "ms").c_str(),
                Figures(row.units_bytes, "B").c_str(), Figures(row.minute_bytes, "B").c_str(),
                row.note.c_str());
  }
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
  std::vector<PixelRow> pixel_rows;
  for (const PixelKind& kind : kPixelKinds) pixel_rows.push_back(MeasurePixels(options, kind));
  PrintPixelTable(pixel_rows, options);
  return 0;
}

}  // namespace
}  // namespace murvex::bench

int main(int argc, char** argv) { return murvex::bench::Run(argc, argv); }
