// --watch over the scripted host: after each change of the drive the chart equals a fresh drawing
// of the new figures outside the clock line and the watch's line; a steady drive draws and sends
// nothing more than the clock; the rate line's text; a drive that stops answering or goes.
#include "flow/drive_watch.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "flow/color_scheme.h"
#include "platform/views/kitty/kitty_view.h"
#include "platform/views/sixel/sixel_view.h"
#include "platform/views/terminal_grid/grid_cells.h"
#include "platform/views/terminal_grid/terminal_grid_view.h"
#include "support/program_run.h"
#include "support/surface_picture.h"

namespace murvex::testing {
namespace {

using Kind = WatchedDriveAnswer::Kind;

// Total and free bytes of the default drive. The cases below write their changes as offsets from
// these two, and an answer that repeats both stands for a steady drive.
constexpr uint64_t kTotal = 1457664;
constexpr uint64_t kFree = 1213952;

// What the clock line may erase and draw, and the strip of the watch's line.
bool ClockOrWatchLine(int x, int y) {
  // Both ends of each range count, so 309 to 321 are the same 13 rows that the blank-strip checks
  // below compare. If the line moves, this range and those checks have to move together.
  return (y >= 270 && y <= 290 && x <= 235) || (y >= 309 && y <= 321);
}

::testing::AssertionResult SameOutsideClockAndWatchLines(const Surface& shown,
                                                         const Surface& fresh) {
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (ClockOrWatchLine(x, y) || shown.At(x, y) == fresh.At(x, y)) continue;
      return ::testing::AssertionFailure()
             << "pixel (" << x << ", " << y << ") is " << int{shown.At(x, y)}
             << ", a fresh chart has " << int{fresh.At(x, y)};
    }
  }
  return ::testing::AssertionSuccess();
}

// The chart a run without --watch draws for these figures, on the same date.
Surface FreshChart(uint64_t total, uint64_t free, const std::string& tail) {
  ScriptedHost host = ExampleHost();
  host.disks[0] = Drive(total, free);
  host.clock_readings = {At(10, 15, 40), At(10, 15, 40), At(10, 15, 41)};
  host.keys = {{.after_reads = 2, .bytes = "x"}};
  return ChartScreen(host, tail);
}

// A watching run on the example drive: one pass a second from 10:15:41, the drive answering
// `answers` to its questions, the key typed after `passes` passes (enough for every answer to be
// taken, when 0).
struct WatchingRun {
  ScriptedHost host = ExampleHost();
  CapturingView view;
  int exit_code = -1;

  // Each question is answered at the following pass, so n answers need n + 1 passes: two answers
  // give three passes, at 10:15:41, 42 and 43. With more passes than answers, the last answer
  // serves for the remaining questions. The figures go to drive 0, so `tail` must leave the drive
  // unselected.
  WatchingRun(const std::vector<WatchedDriveAnswer>& answers, const std::string& tail = "",
              int passes = 0, uint64_t total = kTotal, uint64_t free = kFree) {
    if (passes == 0) passes = static_cast<int>(answers.size()) + 1;
    host.disks[0] = Drive(total, free);
    host.clock_readings = {At(10, 15, 40), At(10, 15, 40)};
    // The seconds are counted up without a carry into the minutes, so `passes` may be at most 19.
    // The longest run below, with 14, ends at 10:15:54.
    for (int pass = 0; pass < passes; ++pass) host.clock_readings.push_back(At(10, 15, 41 + pass));
    host.keys = {{.after_reads = passes + 1, .bytes = "x"}};
    host.watch_answers.assign(answers.begin(), answers.end());
    exit_code = RunMurvexWatching(host, tail, &view).exit_code;
  }
  const Surface& Closed() const { return view.closed(); }
  // Reads the text in the standard ink, so it suits runs without /m; the mono cases pass their own
  // ink to TextAt.
  std::string WatchLine() const {
    return TextAt(Closed(), kWatchLineX, kWatchLineY, StandardScheme.DrawColor);
  }
};

// One drive that changes while it is watched. The number of answers also sets the length of the
// run and so the time the clock shows at the end.
struct ChangeCase {
  const char* name;
  const char* tail;
  uint64_t total, free;  // the drive as the chart starts
  std::vector<WatchedDriveAnswer> answers;
  uint64_t shown_total, shown_free;  // the figures the chart shows in the end
  // An empty string means that no line may be drawn at all, which the test checks by pixels.
  const char* line_begins;           // the watch's line, up to its figures
};
// GoogleTest finds this overload by its name and prints the case's name in failure messages
// instead of the bytes of the struct.
void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class DriveChanges : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(DriveChanges, TheChartIsAFreshDrawingOfTheNewFigures) {
  const ChangeCase& c = GetParam();
  WatchingRun run(c.answers, c.tail, 0, c.total, c.free);
  ASSERT_EQ(run.exit_code, 0);
  ASSERT_TRUE(run.view.was_closed());
  EXPECT_TRUE(
      SameOutsideClockAndWatchLines(run.Closed(), FreshChart(c.shown_total, c.shown_free, c.tail)));
  // The mono scheme draws in another ink, and the text is read back by its ink. A case is taken as
  // mono when its tail is exactly "/m"; a longer tail holding /m would be read in the standard
  // ink.
  const uint8_t ink = std::string(c.tail) == "/m" ? MonoScheme.DrawColor : StandardScheme.DrawColor;
  EXPECT_TRUE(TextAt(run.Closed(), kWatchLineX, kWatchLineY, ink).starts_with(c.line_begins))
      << "the watch's line: \"" << TextAt(run.Closed(), kWatchLineX, kWatchLineY, ink) << "\"";
  // starts_with accepts any text when the expected beginning is empty, so the check above proves
  // nothing for such a case. Here the whole strip, 13 rows of 640 pixels from row 309, has to be
  // background.
  if (std::string(c.line_begins).empty()) {
    EXPECT_TRUE(RegionIs(run.Closed(), 0, 309, std::vector<std::string>(13, std::string(640, '.'))))
        << "no line under the legend";
  }
  EXPECT_LE(DrawnGridRows(run.Closed()), 23) << "the chart with its line fits 80 x 23 cells";
  // The clock went on ticking to the last pass.
  EXPECT_EQ(TextAt(run.Closed(), 20, 275, ink).substr(16),
            "10:15:" + std::to_string(41 + c.answers.size()) + " am");
}

// The step of 14577 bytes is one percent of 1457664, rounded up. TotalChanged leaves the free
// figure alone, so there is no rate to tell and no line. FreeDownAndBackUp ends on the figures it
// started with, yet still shows a line, as the line tells of the latest change and not of the net
// difference. In DividerMovesMono the used part falls from three quarters of the drive to half;
// DividerMoves goes the other way.
INSTANTIATE_TEST_SUITE_P(
    Watch, DriveChanges,
    ::testing::ValuesIn(std::vector<ChangeCase>{
        {"FreeDownByOneByte",
         "",
         kTotal,
         kFree,
         {Watched(kTotal, kFree - 1)},
         kTotal,
         kFree - 1,
         "Filling at "},
        {"FreeDownByAPercent",
         "",
         kTotal,
         kFree,
         {Watched(kTotal, kFree - 14577)},
         kTotal,
         kFree - 14577,
         "Filling at "},
        {"FreeDownByAPercentMono",
         "/m",
         kTotal,
         kFree,
         {Watched(kTotal, kFree - 14577)},
         kTotal,
         kFree - 14577,
         "Filling at "},
        {"FreeToZero", "", kTotal, kFree, {Watched(kTotal, 0)}, kTotal, 0, "Drive full"},
        {"FreeUp", "", kTotal, kFree, {Watched(kTotal, kTotal)}, kTotal, kTotal, "Emptying at "},
        // Down and back up within the window: the change going on is the second.
        {"FreeDownAndBackUp",
         "",
         kTotal,
         kFree,
         {Watched(kTotal, kFree - 14577), Watched(kTotal, kFree)},
         kTotal,
         kFree,
         "Emptying at "},
        {"TotalChanged", "", kTotal, kFree, {Watched(2 * kTotal, kFree)}, 2 * kTotal, kFree, ""},
        // The used slice comes round to the front: the divider moves across the side.
        {"DividerMovesMono",
         "/m",
         3600000,
         900000,
         {Watched(3600000, 1800000)},
         3600000,
         1800000,
         "Emptying at "},
        {"DividerMoves",
         "",
         3600000,
         1800000,
         {Watched(3600000, 900000)},
         3600000,
         900000,
         "Filling at "},
        // The figures last drawn stay.
        {"StopsAnswering",
         "",
         kTotal,
         kFree,
         {Watched(kTotal, kFree - 14577), Watched(Kind::NotAnswering)},
         kTotal,
         kFree - 14577,
         "Drive not answering"},
        {"Removed", "", kTotal, kFree, {Watched(Kind::Removed)}, kTotal, kFree, "Drive removed"},
        {"RemovedMono",
         "/m",
         kTotal,
         kFree,
         {Watched(Kind::Removed)},
         kTotal,
         kFree,
         "Drive removed"},
    }),
    [](const auto& p) { return std::string(p.param.name); });

TEST(DriveWatch, AsksOnceAtEachNewSecondOfTheClockAndNotAfterItStoppedAnswering) {
  // Six seconds: the question of each is answered at the next pass.
  WatchingRun steady({Watched(kTotal, kFree)}, "", 6);
  // A single entry: the watch is started once for the whole run and not again for each question.
  EXPECT_EQ(steady.host.watched_drives, std::vector<uint8_t>{0});
  EXPECT_EQ(steady.host.watch_questions, 6);
  // The question put at the sixth pass has no later pass to bring its answer, hence five.
  EXPECT_EQ(steady.host.watch_answers_taken, 5);

  WatchingRun gone({Watched(kTotal, kFree), Watched(Kind::NotAnswering)}, "", 6);
  // The first answer is taken at pass 2, where the second question is put. Pass 3 takes
  // NotAnswering, and the three passes left ask nothing more.
  EXPECT_EQ(gone.host.watch_questions, 2);
  EXPECT_EQ(gone.WatchLine(), "Drive not answering");
}

// A failed start ends in the same text as a drive that falls silent, but without a single
// question. The chart still runs until its key.
TEST(DriveWatch, AnAskerThatCannotStartIsADriveNotAnswering) {
  ScriptedHost host = ExampleHost();
  host.watch_starts = false;
  host.clock_readings = {At(10, 15, 40), At(10, 15, 40), At(10, 15, 41), At(10, 15, 42)};
  host.keys = {{.after_reads = 3, .bytes = "x"}};
  CapturingView view;
  ASSERT_EQ(RunMurvexWatching(host, "", &view).exit_code, 0);
  EXPECT_EQ(host.watch_questions, 0);
  EXPECT_EQ(TextAt(view.closed(), kWatchLineX, kWatchLineY, StandardScheme.DrawColor),
            "Drive not answering");
}

TEST(DriveWatch, WithThePromptTheChartWatchesOnceTheKeyIsTyped) {
  ScriptedHost host = ExampleHost();
  host.disks[3] = Drive(kTotal, kFree);
  host.clock_readings = {At(10, 15, 40), At(10, 15, 40), At(10, 15, 41), At(10, 15, 42)};
  // The first key answers the prompt, the second ends the chart. Between them the chart needs two
  // passes, one to ask and one to draw the answer.
  host.keys = {{.after_reads = 0, .bytes = "y"}, {.after_reads = 4, .bytes = "x"}};
  host.watch_answers = {Watched(kTotal, kFree - 14577)};
  CapturingView view;
  ASSERT_EQ(RunMurvexWatching(host, "/w c", &view).exit_code, 0);
  EXPECT_EQ(host.watched_drives, std::vector<uint8_t>{3});
  EXPECT_GE(host.watch_questions, 1);
  // The fresh chart comes from drive 0 with an empty tail, while the watched one is drive 3: the
  // comparison holds because the drawing depends on the figures and not on the drive's number.
  EXPECT_TRUE(SameOutsideClockAndWatchLines(view.closed(), FreshChart(kTotal, kFree - 14577, "")));
}

TEST(DriveWatch, WithoutWatchNothingIsAsked) {
  ScriptedHost host = ExampleHost();
  host.clock_readings = {At(10, 15, 40), At(10, 15, 40), At(10, 15, 41), At(10, 15, 42)};
  host.keys = {{.after_reads = 3, .bytes = "x"}};
  // An answer far from the starting figures is at hand, but without --watch the asker is not even
  // started.
  host.watch_answers = {Watched(kTotal, 0)};
  ASSERT_EQ(RunMurvex(host, "").exit_code, 0);
  EXPECT_TRUE(host.watched_drives.empty());
  EXPECT_EQ(host.watch_questions, 0);
}

// One change, then a steady drive: the rate stays while the change lies within the last 10
// seconds and goes after.
TEST(DriveWatch, TheRateLineGoesTenSecondsAfterTheLastChange) {
  WatchingRun run({Watched(kTotal, kFree - 1000), Watched(kTotal, kFree - 1000)}, "", 14);
  const auto& frames = run.view.frames();
  // Since frame i is taken at the key test of pass i + 1, it shows the screen as pass i left it,
  // and a pass number can serve as the index. Pass 10 comes 8 seconds after the change at pass 2,
  // within the window; the last, pass 14, comes 12 seconds after it.
  auto line_at_pass = [&](size_t pass) {
    return TextAt(*frames.at(pass), kWatchLineX, kWatchLineY, StandardScheme.DrawColor);
  };
  // Frame i is the screen at the key test of pass i + 1; the change is taken at pass 2.
  EXPECT_EQ(line_at_pass(1), "");
  EXPECT_TRUE(line_at_pass(3).starts_with("Filling at ")) << line_at_pass(3);
  EXPECT_TRUE(line_at_pass(10).starts_with("Filling at ")) << line_at_pass(10);
  EXPECT_EQ(run.WatchLine(), "");
  // The line is gone but the chart keeps the new figures.
  EXPECT_TRUE(SameOutsideClockAndWatchLines(run.Closed(), FreshChart(kTotal, kFree - 1000, "")));
}

PixelTerminal KittyTerminal() {
  PixelTerminal terminal;
  terminal.frame_edits = true;
  return terminal;
}

PixelTerminal SixelTerminal() {
  PixelTerminal terminal;
  // The same pixel size as the terminal that SteadyDrive scripts below: 160 x 50 cells of 9 x 20
  // pixels.
  terminal.sixel_limit = PixelSize{.width = 1440, .height = 1000};
  return terminal;
}

struct ViewCase {
  const char* name;
  // A factory and not a finished view, because each run has its own host and must start with a
  // view that carries nothing over from the run before.
  std::function<std::unique_ptr<ScreenView>(ScriptedHost&)> make;
};
void PrintTo(const ViewCase& c, std::ostream* out) { *out << c.name; }

class SteadyDrive : public ::testing::TestWithParam<ViewCase> {};

// The run of a steady drive as the run without --watch: the same screens, the same bytes.
TEST_P(SteadyDrive, SendsWhatARunWithoutWatchSends) {
  auto run = [&](bool watch, WatchedDriveAnswer answer = Watched(kTotal, kFree)) {
    // The host lives on the heap, so the reference handed to the view keeps its target when the
    // pointer is returned to the test.
    auto host = std::make_unique<ScriptedHost>(ExampleHost());
    host->environment["TERM"] = "xterm-256color";
    host->terminal_columns = 160;
    host->terminal_rows = 50;
    host->terminal_width_px = 1440;
    host->terminal_height_px = 1000;
    host->clock_readings = {At(10, 15, 40), At(10, 15, 40)};
    for (int second = 41; second < 50; ++second) host->clock_readings.push_back(At(10, 15, second));
    host->keys = {{.after_reads = 10, .bytes = "x"}};
    host->watch_answers = {answer};
    // The terminal's size and environment have to be set before this call: the grid case reads
    // host.Profile() while it builds its view.
    std::unique_ptr<ScreenView> view = GetParam().make(*host);
    const int exit_code = watch ? RunMurvexWatching(*host, "", view.get()).exit_code
                                : RunMurvex(*host, "", view.get()).exit_code;
    // EXPECT and not ASSERT, which would return without a value from a lambda that has to return
    // the host.
    EXPECT_EQ(exit_code, 0);
    return host;
  };
  const auto plain = run(false);
  const auto watching = run(true);
  // Seconds 41 to 49 make nine passes with one question each. This shows that the watch was really
  // running when its output is compared with the plain run.
  EXPECT_EQ(watching->watch_questions, 9);
  EXPECT_EQ(watching->output, plain->output);
  // The same runs with a drive that changed: the view sends the change.
  const auto changing = run(true, Watched(kTotal, kFree / 2));
  EXPECT_GT(changing->output.size(), plain->output.size());
}

INSTANTIATE_TEST_SUITE_P(
    Views, SteadyDrive,
    ::testing::Values(ViewCase{"Grid",
                               [](ScriptedHost& host) {
                                 return std::make_unique<TerminalGridView>(host, host.Profile());
                               }},
                      ViewCase{"Kitty",
                               [](ScriptedHost& host) {
                                 return std::make_unique<KittyView>(host, KittyTerminal());
                               }},
                      ViewCase{"Sixel",
                               [](ScriptedHost& host) {
                                 return std::make_unique<SixelView>(host, SixelTerminal());
                               }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(DriveWatch, ASteadyDriveDrawsOnlyTheClock) {
  WatchingRun run({Watched(kTotal, kFree)}, "", 8);
  const auto& frames = run.view.frames();
  // Guards the index 1 below and makes sure that the loop has frames to compare.
  ASSERT_GE(frames.size(), 8u);
  // Frame 0 precedes the clock's first drawing, so frame 1, the screen after the first pass, is
  // the one the others are held against. The watch's strip is left out of that comparison and is
  // checked for blankness on its own.
  for (size_t i = 2; i < frames.size(); ++i) {
    EXPECT_TRUE(SameOutsideClockAndWatchLines(*frames[i], *frames[1])) << "frame " << i;
    EXPECT_TRUE(RegionIs(*frames[i], 0, 309, std::vector<std::string>(13, std::string(640, '.'))))
        << "frame " << i;
  }
}

constexpr uint64_t kMiB = 1 << 20;

// Each sample is a time in milliseconds and the free bytes at that time, oldest first: {0, 1000}
// and {5000, 6000} are 5000 bytes gained in 5 seconds, so 1000 B/s.
struct RateCase {
  const char* name;
  std::vector<FreeSample> history;
  const char* line;
};
void PrintTo(const RateCase& c, std::ostream* out) { *out << c.name; }

class RateLine : public ::testing::TestWithParam<RateCase> {};

// Fills the history by hand and builds the line directly, without a host or a screen. Watch is
// shared by the tests of this process, so it is reset first; otherwise state left by an earlier
// run could reach the result.
TEST_P(RateLine, TellsTheChangePerSecondOverTheWindow) {
  ResetWatchState();
  Watch.History.assign(GetParam().history.begin(), GetParam().history.end());
  BuildRateLine();
  EXPECT_EQ(Watch.WatchLine, GetParam().line);
}

// The time left comes from the exact rate, not from the rounded one shown. RoundedToTheNearest
// loses 10 bytes in 3 seconds, shown as 3 B/s, and 9990 bytes then last 2997 seconds: 49 whole
// minutes, where 3 B/s would give 55. A rate below one is shown as 1 B/s, yet 99 bytes at a tenth
// of a byte a second last 990 seconds, 16 minutes. In ALargeDriveFast the bytes left times the
// 10000 milliseconds would not fit in 64 bits; the right answer is 80 seconds, cut to 1 minute.
INSTANTIATE_TEST_SUITE_P(
    Histories, RateLine,
    ::testing::ValuesIn(std::vector<RateCase>{
        {"NoAnswers", {}, ""},
        {"OneAnswer", {{0, 1000}}, ""},
        {"Steady", {{0, 500}, {1000, 500}, {2000, 500}}, ""},
        // Measured from the fill's start, its first (partial) second left out: 2 MiB in 2 s.
        {"IdleThenFilling",
         {{0, 100 * kMiB},
          {1000, 100 * kMiB},
          {2000, 100 * kMiB},
          {3000, 100 * kMiB},
          {4000, 100 * kMiB - kMiB / 2},
          {5000, 100 * kMiB - 3 * kMiB / 2},
          {6000, 100 * kMiB - 5 * kMiB / 2}},
         "Filling at 1.0 MiB/s: full in 1 minute"},
        {"AFillUnderWayWhenTheWatchStarts",
         {{0, 10 * kMiB}, {1000, 9 * kMiB}, {2000, 8 * kMiB}},
         "Filling at 1.0 MiB/s: full in 8 seconds"},
        {"FillingThenFull", {{0, 2048}, {1000, 1024}, {2000, 0}}, "Drive full"},
        {"FullAllAlong", {{0, 0}, {1000, 0}}, "Drive full"},
        {"Emptying", {{0, 1000}, {5000, 6000}}, "Emptying at 1000 B/s"},
        {"DownAndBackUp", {{0, 100}, {1000, 50}, {2000, 100}}, "Emptying at 50 B/s"},
        {"FillingThenEmptying",
         {{0, 1000}, {1000, 900}, {2000, 1000}, {3000, 1100}},
         "Emptying at 100 B/s"},
        {"SteadyAfterAFill",
         {{0, 1000}, {1000, 500}, {2000, 500}},
         "Filling at 500 B/s: full in 1 second"},
        {"UnderAMinute", {{0, 50000}, {1000, 49000}}, "Filling at 1000 B/s: full in 49 seconds"},
        {"ExactlyOneMinute", {{0, 61000}, {1000, 60000}}, "Filling at 1000 B/s: full in 1 minute"},
        {"Minutes", {{0, 181000}, {1000, 180000}}, "Filling at 1000 B/s: full in 3 minutes"},
        {"OneHour", {{0, 3601000}, {1000, 3600000}}, "Filling at 1000 B/s: full in 1 hour"},
        {"AnHourAndAMinute",
         {{0, 3661000}, {1000, 3660000}},
         "Filling at 1000 B/s: full in 1 hour, 1 minute"},
        {"HoursAndMinutes",
         {{0, 7501000}, {1000, 7500000}},
         "Filling at 1000 B/s: full in 2 hours, 5 minutes"},
        {"RoundedToTheNearest", {{0, 10000}, {3000, 9990}}, "Filling at 3 B/s: full in 49 minutes"},
        {"SlowerThanAByteASecond", {{0, 100}, {10000, 99}}, "Filling at 1 B/s: full in 16 minutes"},
        {"JustUnderAHundredHours",
         {{0, 360009}, {10000, 359999}},
         "Filling at 1 B/s: full in 99 hours, 59 minutes"},
        {"AHundredHours",
         {{0, 360010}, {10000, 360000}},
         "Filling at 1 B/s: full in more than 99 hours"},
        {"ALargeDriveFast",
         {{0, 9000000000000000000}, {10000, 8000000000000000000}},
         "Filling at 89 PiB/s: full in 1 minute"},
    }),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace murvex::testing
