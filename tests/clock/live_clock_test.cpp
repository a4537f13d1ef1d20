// The clock line: the 12-hour reading it shows, how often it draws, which rectangle each change of
// the time erases, and the leftovers where a shorter line or a new suffix is drawn over an old one.
#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <string>
#include <vector>

#include "clock/live_clock.h"
#include "flow/color_scheme.h"
#include "platform/graph/graph.h"
#include "support/program_run.h"
#include "support/surface_picture.h"

namespace murvex::testing {
namespace {

const uint8_t kInk = StandardScheme.DrawColor;
const uint8_t kBackground = StandardScheme.BackgroundColor;

// The whole program with `ticks` as the readings of the wait loop's clock calls, one each, and the
// key pressed right after the last: the start time and the date come first, the end time last.
ScriptedHost TickingHost(const std::vector<WallClock>& ticks) {
  ScriptedHost host = ExampleHost();
  host.clock_readings = {At(8, 0, 0), At(8, 0, 0)};
  host.clock_readings.insert(host.clock_readings.end(), ticks.begin(), ticks.end());
  host.clock_readings.push_back(At(8, 0, 0));
  host.keys = {{.after_reads = static_cast<int>(ticks.size()) + 1, .bytes = "x"}};
  return host;
}

struct ReadingCase {
  std::vector<WallClock> ticks;
  std::string line;
};

class ClockReading : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ClockReading, ShowsTheTwelveHourDial) {
  const ReadingCase& c = GetParam();
  ScriptedHost host = TickingHost(c.ticks);
  const Surface screen = ChartScreen(host);

  EXPECT_EQ(TextAt(screen, 20, 275, kInk), "Current Time:   " + c.line);
  // The start time, the date, one reading a pass of the wait loop, the end time.
  EXPECT_EQ(host.clock_reads, 2 + static_cast<int>(c.ticks.size()) + 1);
}

INSTANTIATE_TEST_SUITE_P(
    TwentyFourHours, ClockReading,
    ::testing::Values(
        ReadingCase{{At(0, 30, 15)}, "12:30:15 am"}, ReadingCase{{At(9, 5, 7)}, "9:05:07 am"},
        // Second 0 is drawn only after a drawing in another second.
        ReadingCase{{At(12, 30, 15), At(12, 0, 0)}, "12:00:00 pm"},
        ReadingCase{{At(13, 5, 9)}, "1:05:09 pm"}, ReadingCase{{At(23, 59, 59)}, "11:59:59 pm"},
        ReadingCase{{At(10, 15, 41), At(10, 15, 42), At(10, 15, 43)}, "10:15:43 am"}));

// The key test comes first: a key already waiting ends the chart before the clock is read.
TEST(ClockWithKeyWaiting, IsNeverDrawn) {
  ScriptedHost host = ExampleHost();
  const Surface screen = ChartScreen(host);

  EXPECT_EQ(host.clock_reads, 3);  // start, date, end
  EXPECT_EQ(TextAt(screen, 20, 275, kInk), "");
  EXPECT_EQ(ExtentOf(screen, kInk, Box{0, 268, 380, 294}), Box{});
  EXPECT_EQ(ExtentOf(screen, kBackground, Box{0, 268, 380, 294}), Box{});
}

// Only a change of the second touches the screen: the surface's version stands still between
// two readings of one second, and before the first drawing while the second is still 0.
TEST(ClockDrawing, HappensOncePerSecond) {
  struct {
    const char* name;
    std::vector<WallClock> ticks;
    std::vector<bool> draws;  // whether each tick changed the screen
  } cases[] = {
      {"same second twice",
       {At(9, 41, 27, 10), At(9, 41, 27, 90), At(9, 41, 28)},
       {true, false, true}},
      {"started in second 0", {At(9, 5, 0), At(9, 5, 0, 50), At(9, 5, 1)}, {false, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHost host = TickingHost(c.ticks);
    CapturingView view;
    ASSERT_EQ(RunMurvex(host, "", &view).exit_code, 0);
    // frames()[i] is the screen after i ticks.
    ASSERT_EQ(view.frames().size(), c.ticks.size() + 1);
    for (size_t i = 0; i < c.draws.size(); ++i) {
      const bool changed = view.frames()[i + 1]->version != view.frames()[i]->version;
      EXPECT_EQ(changed, c.draws[i]) << "tick " << i;
    }
  }
}

// The clock on a chart screen of its own, one UpdateClock call per reading. Before the last call
// the clock's area is painted in a marker colour, so that what that call erased shows in the
// background colour.
constexpr uint8_t kMarker = LightRed;
const Box kMarked{100, 262, 260, 298};

void PaintMarker() {
  SetFillStyle(SolidFill, kMarker);
  Bar(kMarked.left, kMarked.top, kMarked.right, kMarked.bottom);
}

// The rectangle the last call erased: background pixels fill it except for the line's ink, and
// outside it the marker is untouched except for the ink.
Box ErasedBox(const Surface& screen) {
  const Box box = ExtentOf(screen, kBackground, kMarked);
  for (int y = kMarked.top; y <= kMarked.bottom; ++y) {
    for (int x = kMarked.left; x <= kMarked.right; ++x) {
      const bool inside = x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
      const uint8_t pixel = screen.At(x, y);
      if (pixel == kInk) continue;
      EXPECT_EQ(pixel, inside ? kBackground : kMarker) << "(" << x << ", " << y << ")";
      if (pixel != (inside ? kBackground : kMarker)) return box;
    }
  }
  return box;
}

struct EraseCase {
  const char* name;
  std::vector<WallClock> before;
  WallClock reading;
  int left, right;  // the erased columns; rows 270 to 290 in every case
};

class ClockErasing : public ::testing::TestWithParam<EraseCase> {};

TEST_P(ClockErasing, ErasesJustWhatChanged) {
  const EraseCase& c = GetParam();
  ScriptedHost host;
  host.clock_readings.assign(c.before.begin(), c.before.end());
  host.clock_readings.push_back(c.reading);
  Box erased;
  OnChartScreen(host, StandardScheme, [&] {
    for (size_t i = 0; i < c.before.size(); ++i) UpdateClock();
    PaintMarker();
    UpdateClock();
    erased = ErasedBox(CurrentSurface());
  });
  EXPECT_EQ(erased, (Box{c.left, 270, c.right, 290}));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ClockErasing,
    ::testing::Values(
        EraseCase{"UnitsOfTheSecond", {At(9, 41, 27)}, At(9, 41, 28), 195, 205},
        EraseCase{"TensOfTheSecond", {At(9, 41, 29)}, At(9, 41, 30), 185, 205},
        EraseCase{"Minute", {At(9, 41, 59)}, At(9, 42, 0), 163, 205},
        EraseCase{"Hour", {At(8, 59, 59)}, At(9, 0, 0), 145, 205},
        EraseCase{"UnitsOfTheSecondAtEleven", {At(11, 41, 27)}, At(11, 41, 28), 204, 215},
        EraseCase{"TensOfTheSecondAtEleven", {At(11, 41, 29)}, At(11, 41, 30), 194, 215},
        EraseCase{"MinuteAtEleven", {At(11, 41, 59)}, At(11, 42, 0), 172, 215},
        EraseCase{"HourAtEleven", {At(10, 59, 59)}, At(11, 0, 0), 154, 215},
        // The first drawing compares with the reset values: hour 1, minute 0, second 0.
        EraseCase{"FirstDrawingAtOne", {}, At(1, 0, 7), 195, 205},
        EraseCase{"FirstDrawingAtOneOhFive", {}, At(13, 5, 7), 163, 205},
        EraseCase{"FirstDrawingAtNine", {}, At(9, 5, 7), 145, 205},
        EraseCase{"FirstDrawingAtTwelve", {}, At(0, 0, 10), 154, 215},
        // Only exactly 10:00:00, morning or evening, adds the wide rectangle.
        EraseCase{"TenInTheMorning", {At(9, 59, 59)}, At(10, 0, 0), 130, 230},
        EraseCase{"TenInTheEvening", {At(21, 59, 59)}, At(22, 0, 0), 130, 230},
        EraseCase{"TenSecondsPastTen", {At(10, 0, 9)}, At(10, 0, 10), 194, 215},
        EraseCase{"Noon", {At(11, 59, 59)}, At(12, 0, 0), 154, 215},
        EraseCase{"Midnight", {At(23, 59, 59)}, At(0, 0, 0), 154, 215}),
    [](const auto& p) { return std::string(p.param.name); });

// The ink of the clock's rows, 275 to 282.
using LineInk = std::array<std::bitset<kScreenWidth>, 8>;

LineInk InkOf(const Surface& screen) {
  LineInk ink;
  for (int row = 0; row < 8; ++row) {
    for (int x = 0; x < kScreenWidth; ++x) ink[row][x] = screen.At(x, 275 + row) == kInk;
  }
  return ink;
}

// The ink of `text` alone on a blank clock line, drawn by the same library.
LineInk InkOfLine(const std::string& text) {
  SetFillStyle(SolidFill, kBackground);
  Bar(0, 270, kScreenWidth - 1, 290);
  SetColor(kInk);
  OutTextXY(20, 275, text);
  return InkOf(CurrentSurface());
}

::testing::AssertionResult SameInk(const LineInk& actual, const LineInk& expected) {
  for (int row = 0; row < 8; ++row) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (actual[row][x] == expected[row][x]) continue;
      return ::testing::AssertionFailure()
             << "pixel (" << x << ", " << 275 + row << ") is "
             << (actual[row][x] ? "ink" : "not ink") << ", expected the opposite";
    }
  }
  return ::testing::AssertionSuccess();
}

// What the screen shows after drawing `new_line` over `old_line` with the columns from `left` to
// `right` erased in between: the old line's ink outside them, and the new line's.
LineInk Overdrawn(const LineInk& old_ink, int left, int right, const LineInk& new_ink) {
  LineInk ink;
  for (int row = 0; row < 8; ++row) {
    for (int x = 0; x < kScreenWidth; ++x) {
      ink[row][x] = (old_ink[row][x] && (x < left || x > right)) || new_ink[row][x];
    }
  }
  return ink;
}

struct LeftoverCase {
  const char* name;
  WallClock before, reading;
  std::string old_line, new_line;
  int left, right;  // the erased columns
  bool leaves_old_ink;
};

class ClockLeftovers : public ::testing::TestWithParam<LeftoverCase> {};

TEST_P(ClockLeftovers, KeepWhatWasNotErased) {
  const LeftoverCase& c = GetParam();
  ScriptedHost host;
  host.clock_readings = {c.before, c.reading};
  OnChartScreen(host, StandardScheme, [&] {
    UpdateClock();
    UpdateClock();
    const LineInk shown = InkOf(CurrentSurface());
    const LineInk old_ink = InkOfLine("Current Time:   " + c.old_line);
    const LineInk new_ink = InkOfLine("Current Time:   " + c.new_line);
    EXPECT_TRUE(SameInk(shown, Overdrawn(old_ink, c.left, c.right, new_ink)));
    EXPECT_EQ(!static_cast<bool>(SameInk(shown, new_ink)), c.leaves_old_ink);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ClockLeftovers,
    ::testing::Values(
        // The line grows by a character; the wide rectangle takes the whole old time away.
        LeftoverCase{"NineFiftyNineToTen", At(9, 59, 59), At(10, 0, 0), "9:59:59 am", "10:00:00 am",
                     130, 230, false},
        // The line shrinks by a character: right of column 205 the old units digit of the
        // second stays, the new "m" lands on the old "p", and the old "m" stays alone.
        LeftoverCase{"TwelveFiftyNineToOne", At(12, 59, 59), At(13, 0, 0), "12:59:59 pm",
                     "1:00:00 pm", 145, 205, true},
        // The suffix is not erased: the new first letter is drawn over the old one.
        LeftoverCase{"Noon", At(11, 59, 59), At(12, 0, 0), "11:59:59 am", "12:00:00 pm", 154, 215,
                     true},
        LeftoverCase{"Midnight", At(23, 59, 59), At(0, 0, 0), "11:59:59 pm", "12:00:00 am", 154,
                     215, true}),
    [](const auto& p) { return std::string(p.param.name); });

// The leftovers of 1:00:00 stay through the later drawings until the wide rectangle at 10:00:00
// clears them; its "m" then stands exactly in the cell of the old one.
TEST(ClockLeftoversAfterOne, StayUntilTen) {
  ScriptedHost host;
  host.clock_readings = {At(12, 59, 59), At(13, 0, 0), At(21, 59, 59), At(22, 0, 0)};
  OnChartScreen(host, StandardScheme, [&] {
    UpdateClock();
    UpdateClock();
    const LineInk at_one = InkOf(CurrentSurface());
    UpdateClock();
    const LineInk at_nine = InkOf(CurrentSurface());
    UpdateClock();
    const LineInk at_ten = InkOf(CurrentSurface());

    for (int row = 0; row < 8; ++row) {
      for (int x = 206; x <= 235; ++x) {
        EXPECT_EQ(at_nine[row][x], at_one[row][x]) << "(" << x << ", " << 275 + row << ")";
      }
    }
    EXPECT_TRUE(SameInk(at_ten, InkOfLine("Current Time:   10:00:00 pm")));
  });
}

}  // namespace
}  // namespace murvex::testing
