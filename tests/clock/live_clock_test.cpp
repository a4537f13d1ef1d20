// The clock line: the 12-hour reading it shows, how often it draws, which rectangle each change of
// the time erases, and that the band then holds exactly the new line, also where a shorter line
// or a new suffix is drawn over an old one or seconds were skipped.
#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <cctype>
#include <string>
#include <vector>

#include "clock/live_clock.h"
#include "flow/color_scheme.h"
#include "platform/graph/current_surface.h"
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
    ::testing::Values(ReadingCase{{At(0, 30, 15)}, "12:30:15 am"},
                      ReadingCase{{At(9, 5, 7)}, "9:05:07 am"},
                      // Second 0 is drawn only after a drawing in another second.
                      ReadingCase{{At(12, 30, 15), At(12, 0, 0)}, "12:00:00 pm"},
                      ReadingCase{{At(13, 5, 9)}, "1:05:09 pm"},
                      ReadingCase{{At(23, 59, 59)}, "11:59:59 pm"},
                      ReadingCase{{At(10, 15, 41), At(10, 15, 42), At(10, 15, 43)}, "10:15:43 am"}),
    // Named by the line shown, its letters and digits: "12:30:15 am" is At123015am.
    [](const auto& info) {
      std::string name = "At";
      for (const char c : info.param.line) {
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
      }
      return name;
    });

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

// The clock on a chart screen of its own, one UpdateClock call per reading, in both schemes.
// Before the last call the clock's area is painted in a marker colour, so that what that call
// erased shows in the background colour.
constexpr uint8_t kMarker = LightRed;
const Box kMarked{100, 262, 260, 298};
const ColorScheme* const kSchemes[] = {&StandardScheme, &MonoScheme};

void PaintMarker() {
  SetFillStyle(SolidFill, kMarker);
  Bar(kMarked.left, kMarked.top, kMarked.right, kMarked.bottom);
}

// The rectangle the last call erased: background pixels fill it except for the line's ink, and
// outside it the marker is untouched except for the ink.
Box ErasedBox(const Surface& screen, const ColorScheme& scheme) {
  const Box box = ExtentOf(screen, scheme.BackgroundColor, kMarked);
  for (int y = kMarked.top; y <= kMarked.bottom; ++y) {
    for (int x = kMarked.left; x <= kMarked.right; ++x) {
      const bool inside = x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
      const uint8_t pixel = screen.At(x, y);
      if (pixel == scheme.DrawColor) continue;
      EXPECT_EQ(pixel, inside ? scheme.BackgroundColor : kMarker) << "(" << x << ", " << y << ")";
      if (pixel != (inside ? scheme.BackgroundColor : kMarker)) return box;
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

TEST_P(ClockErasing, ErasesWhatDiffersFromTheLineLastDrawn) {
  const EraseCase& c = GetParam();
  for (const ColorScheme* scheme : kSchemes) {
    SCOPED_TRACE(scheme == &MonoScheme ? "mono" : "standard");
    ScriptedHost host;
    host.clock_readings.assign(c.before.begin(), c.before.end());
    host.clock_readings.push_back(c.reading);
    Box erased;
    OnChartScreen(host, *scheme, [&] {
      for (size_t i = 0; i < c.before.size(); ++i) UpdateClock();
      PaintMarker();
      UpdateClock();
      erased = ErasedBox(CurrentSurface(), *scheme);
    });
    EXPECT_EQ(erased, (Box{c.left, 270, c.right, 290}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ClockErasing,
    ::testing::Values(
        EraseCase{"UnitsOfTheSecond", {At(9, 41, 27)}, At(9, 41, 28), 195, 205},
        EraseCase{"TensOfTheSecond", {At(9, 41, 29)}, At(9, 41, 30), 185, 205},
        EraseCase{"Minute", {At(9, 41, 59)}, At(9, 42, 0), 163, 205},
        // An hour change erases through the suffix, to column 235, for every hour.
        EraseCase{"Hour", {At(8, 59, 59)}, At(9, 0, 0), 145, 235},
        EraseCase{"UnitsOfTheSecondAtEleven", {At(11, 41, 27)}, At(11, 41, 28), 204, 215},
        EraseCase{"TensOfTheSecondAtEleven", {At(11, 41, 29)}, At(11, 41, 30), 194, 215},
        EraseCase{"MinuteAtEleven", {At(11, 41, 59)}, At(11, 42, 0), 172, 215},
        EraseCase{"HourAtEleven", {At(10, 59, 59)}, At(11, 0, 0), 154, 235},
        EraseCase{"TwelveFiftyNineToOne", {At(12, 59, 59)}, At(13, 0, 0), 145, 235},
        // The first drawing compares with the reset values: hour 1, minute 0, second 0.
        EraseCase{"FirstDrawingAtOne", {}, At(1, 0, 7), 195, 205},
        EraseCase{"FirstDrawingAtOneOhFive", {}, At(13, 5, 7), 163, 205},
        EraseCase{"FirstDrawingAtNine", {}, At(9, 5, 7), 145, 235},
        EraseCase{"FirstDrawingAtTwelve", {}, At(0, 0, 10), 154, 235},
        // Only exactly 10:00:00, morning or evening, adds the wide rectangle.
        EraseCase{"TenInTheMorning", {At(9, 59, 59)}, At(10, 0, 0), 130, 235},
        EraseCase{"TenInTheEvening", {At(21, 59, 59)}, At(22, 0, 0), 130, 235},
        EraseCase{"TenSecondsPastTen", {At(10, 0, 9)}, At(10, 0, 10), 194, 215},
        EraseCase{"Noon", {At(11, 59, 59)}, At(12, 0, 0), 154, 235},
        EraseCase{"Midnight", {At(23, 59, 59)}, At(0, 0, 0), 154, 235},
        // Skipped seconds: the edge follows what differs from the line last drawn, not from the
        // second before.
        EraseCase{"SkippedWithinTheTens", {At(9, 41, 21)}, At(9, 41, 27), 195, 205},
        EraseCase{"SkippedIntoTheNextTens", {At(9, 41, 27)}, At(9, 41, 38), 185, 205},
        EraseCase{"SkippedIntoTheNextTensAtEleven", {At(11, 41, 27)}, At(11, 41, 38), 194, 215},
        EraseCase{"SkippedIntoTheNextMinute", {At(9, 41, 27)}, At(9, 42, 25), 163, 205},
        // From a one-digit hour to a two-digit one past 10:00:00: the old digit lies under the
        // new first digit.
        EraseCase{"SkippedPastTen", {At(9, 59, 58)}, At(10, 0, 3), 145, 235},
        EraseCase{"SkippedFromTenToEleven", {At(10, 41, 27)}, At(11, 5, 28), 154, 235},
        // Twelve hours on: the same hour on the dial with the other suffix.
        EraseCase{"SkippedHalfADay", {At(9, 41, 27)}, At(21, 41, 28), 195, 235},
        EraseCase{"SkippedHalfADayAtEleven", {At(11, 41, 27)}, At(23, 41, 28), 204, 235}),
    [](const auto& p) { return std::string(p.param.name); });

// The ink of the clock's rows, 270 to 290; the line itself takes rows 275 to 282.
constexpr int kBandTop = 270;
constexpr int kBandRows = 21;
using BandInk = std::array<std::bitset<kScreenWidth>, kBandRows>;

BandInk InkOf(const Surface& screen, uint8_t ink_color) {
  BandInk ink;
  for (int row = 0; row < kBandRows; ++row) {
    for (int x = 0; x < kScreenWidth; ++x) {
      ink[row][x] = screen.At(x, kBandTop + row) == ink_color;
    }
  }
  return ink;
}

// The first pixel of the band that does not show exactly `expected`: its ink where the line's ink
// is, the background everywhere else (colour 0 or the background colour the erasing paints).
::testing::AssertionResult BandShows(const Surface& screen, const ColorScheme& scheme,
                                     const BandInk& expected) {
  for (int row = 0; row < kBandRows; ++row) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const uint8_t pixel = screen.At(x, kBandTop + row);
      const bool ink = pixel == scheme.DrawColor;
      const bool background = pixel == 0 || pixel == scheme.BackgroundColor;
      if (expected[row][x] ? ink : background) continue;
      return ::testing::AssertionFailure()
             << "pixel (" << x << ", " << kBandTop + row << ") is " << int{pixel} << ", expected "
             << (expected[row][x] ? "ink" : "background");
    }
  }
  return ::testing::AssertionSuccess();
}

struct BandCase {
  const char* name;
  std::vector<WallClock> readings;
  std::vector<std::string> lines;  // what follows the label after each reading
};

class ClockBand : public ::testing::TestWithParam<BandCase> {};

// After every drawing the band holds exactly the new line: nothing of the old one stays right of
// a shorter line or under a new suffix.
TEST_P(ClockBand, HoldsExactlyTheNewLine) {
  const BandCase& c = GetParam();
  ASSERT_EQ(c.readings.size(), c.lines.size());
  for (const ColorScheme* scheme : kSchemes) {
    SCOPED_TRACE(scheme == &MonoScheme ? "mono" : "standard");
    ScriptedHost host;
    host.clock_readings.assign(c.readings.begin(), c.readings.end());
    OnChartScreen(host, *scheme, [&] {
      // Each line alone on the blank band, drawn by the same library; then the band is blank
      // again for the clock.
      std::vector<BandInk> expected;
      for (const std::string& line : c.lines) {
        SetColor(scheme->DrawColor);
        OutTextXY(20, 275, "Current Time:   " + line);
        expected.push_back(InkOf(CurrentSurface(), scheme->DrawColor));
        SetFillStyle(SolidFill, Black);
        Bar(0, kBandTop, kScreenWidth - 1, kBandTop + kBandRows - 1);
      }
      for (size_t i = 0; i < c.readings.size(); ++i) {
        UpdateClock();
        EXPECT_TRUE(BandShows(CurrentSurface(), *scheme, expected[i])) << "after " << c.lines[i];
      }
    });
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ClockBand,
    ::testing::Values(
        // The line shrinks by a character.
        BandCase{"TwelveFiftyNineToOne",
                 {At(12, 59, 59), At(13, 0, 0), At(13, 0, 1)},
                 {"12:59:59 pm", "1:00:00 pm", "1:00:01 pm"}},
        // The suffix changes.
        BandCase{"Noon", {At(11, 59, 59), At(12, 0, 0)}, {"11:59:59 am", "12:00:00 pm"}},
        BandCase{"Midnight", {At(23, 59, 59), At(0, 0, 0)}, {"11:59:59 pm", "12:00:00 am"}},
        // The line grows by a character, with and without the wide rectangle of 10:00:00.
        BandCase{
            "NineFiftyNineToTen", {At(9, 59, 59), At(10, 0, 0)}, {"9:59:59 am", "10:00:00 am"}},
        BandCase{"SkippedPastTen", {At(21, 59, 58), At(22, 0, 3)}, {"9:59:58 pm", "10:00:03 pm"}},
        // Skipped seconds, minutes, half a day.
        BandCase{"SkippedSeconds", {At(9, 41, 27), At(9, 41, 38)}, {"9:41:27 am", "9:41:38 am"}},
        BandCase{
            "SkippedMinutes", {At(11, 41, 27), At(11, 58, 21)}, {"11:41:27 am", "11:58:21 am"}},
        BandCase{"SkippedHalfADay", {At(9, 41, 27), At(21, 41, 28)}, {"9:41:27 am", "9:41:28 pm"}},
        // A whole evening: 1:00:00 leaves nothing behind that the next drawings would have to
        // clear.
        BandCase{"OneToTen",
                 {At(12, 59, 59), At(13, 0, 0), At(21, 59, 59), At(22, 0, 0)},
                 {"12:59:59 pm", "1:00:00 pm", "9:59:59 pm", "10:00:00 pm"}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace murvex::testing
