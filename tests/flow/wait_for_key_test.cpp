// The wait loop over the scripted host: when its key tests sleep, and that sleeping changes
// nothing of what the chart shows.
#include "flow/wait_for_key.h"

#include <gtest/gtest.h>

#include "flow/color_scheme.h"
#include "support/program_run.h"
#include "support/surface_picture.h"

namespace murvex::testing {
namespace {

constexpr InputWait kNoWait{};
constexpr InputWait kNextSecond{.until_next_second = true, .max_ms = -1};

// The whole program, its wait loop reading `ticks` one a pass, the key typed after the last.
ScriptedHost TickingHost(const std::vector<WallClock>& ticks) {
  ScriptedHost host = ExampleHost();
  host.clock_readings = {At(10, 0, 0), At(10, 0, 0)};  // the start time and the date
  host.clock_readings.insert(host.clock_readings.end(), ticks.begin(), ticks.end());
  host.clock_readings.push_back(At(10, 0, 0));
  host.keys = {{.after_reads = static_cast<int>(ticks.size()) + 1, .bytes = "x"}};
  return host;
}

// After a pass that drew, the next key test looks again at once (the chart, then the first clock
// line, come without a pause); after a pass that drew nothing, it sleeps until the next second.
TEST(WaitForKey, SleepsUntilTheNextSecondOnlyWhenNothingIsLeftToDraw) {
  ScriptedHost host =
      TickingHost({At(10, 15, 41), At(10, 15, 41), At(10, 15, 42), At(10, 15, 42), At(10, 15, 43)});
  ChartScreen(host);
  EXPECT_EQ(host.input_waits,
            (std::vector<InputWait>{kNoWait, kNoWait, kNextSecond, kNoWait, kNextSecond, kNoWait}));
}

// The distinct screens shown, in order.
std::vector<Surface> ScreensShown(const CapturingView& view) {
  std::vector<Surface> shown;
  for (const auto& frame : view.frames()) {
    if (shown.empty() || frame->pixels != shown.back().pixels) shown.push_back(*frame);
  }
  return shown;
}

// A minute of the chart, its loop passing `passes_per_second` times each second.
std::vector<Surface> AMinute(int passes_per_second) {
  std::vector<WallClock> ticks;
  for (int second = 0; second < 60; ++second) {
    for (int pass = 0; pass < passes_per_second; ++pass) ticks.push_back(At(10, 15, second));
  }
  ticks.push_back(At(10, 16, 0));
  ScriptedHost host = TickingHost(ticks);
  CapturingView view;
  EXPECT_EQ(RunMurvex(host, "", &view).exit_code, 0);
  return ScreensShown(view);
}

// However often the loop passes in a second (once a second now, thousands of times on the PC),
// the chart shows the same screens in the same order: every second once.
TEST(WaitForKey, AMinuteShowsTheSameScreensHoweverOftenTheLoopPasses) {
  const std::vector<Surface> sleeping = AMinute(2);
  const std::vector<Surface> spinning = AMinute(7);
  // The chart, then 10:15:01 to 10:15:59 (second 0 is the reset second), then 10:16:00.
  ASSERT_EQ(sleeping.size(), 61u);
  ASSERT_EQ(spinning.size(), sleeping.size());
  for (size_t i = 0; i < sleeping.size(); ++i) {
    EXPECT_EQ(spinning[i].pixels, sleeping[i].pixels) << "screen " << i;
  }
  EXPECT_EQ(TextAt(sleeping.back(), 20, 275, StandardScheme.DrawColor),
            "Current Time:   10:16:00 am");
}

}  // namespace
}  // namespace murvex::testing
