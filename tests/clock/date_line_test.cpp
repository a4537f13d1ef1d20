// The date line, built by the real start-up from the date service's answer.
#include <gtest/gtest.h>

#include <string>

#include "clock/date_line.h"
#include "support/program_run.h"

namespace murvex::testing {
namespace {

struct DateCase {
  uint16_t year, month, day, day_of_week;
  std::string line;
};

class DateLineText : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateLineText, NamesTheWeekdayTheServiceReported) {
  const DateCase& c = GetParam();
  ScriptedHost host = ExampleHost();
  WallClock reading = At(10, 15, 40);
  reading.Year = c.year;
  reading.Month = c.month;
  reading.Day = c.day;
  reading.DayOfWeek = c.day_of_week;
  host.clock_readings = {reading};

  ASSERT_EQ(RunMurvex(host, "").exit_code, 0);
  EXPECT_EQ(DateLine, c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, DateLineText,
    ::testing::Values(
        DateCase{2026, 10, 7, 3, "Current Date: Wednesday, October 7, 2026"},
        DateCase{2028, 1, 1, 6, "Current Date: Saturday, January 1, 2028"},
        DateCase{2026, 12, 20, 0, "Current Date: Sunday, December 20, 2026"},
        DateCase{2026, 12, 21, 1, "Current Date: Monday, December 21, 2026"},
        // The weekday is the service's, never computed from the date.
        DateCase{2026, 12, 21, 5, "Current Date: Friday, December 21, 2026"},
        DateCase{2037, 9, 30, 3, "Current Date: Wednesday, September 30, 2037"},
        // Out-of-range answers leave the name empty instead of reading past the tables.
        DateCase{2026, 13, 1, 7, "Current Date: ,  1, 2026"}),
    [](const auto& info) {
      const DateCase& c = info.param;
      return std::to_string(c.year) + "_" + std::to_string(c.month) + "_" + std::to_string(c.day) +
             "_weekday" + std::to_string(c.day_of_week);
    });

// The date is read once, at start-up: a run whose clock passes midnight keeps the first date.
TEST(DateLineTiming, BuiltOnceAtStartUp) {
  ScriptedHost host = ExampleHost();
  WallClock next_day = At(0, 0, 1);
  next_day.Day = 8;
  next_day.DayOfWeek = 4;
  // Start time and date line before midnight; then the clock ticks into the next day.
  host.clock_readings = {At(23, 59, 58), At(23, 59, 58), At(23, 59, 59), next_day};
  host.keys = {{.after_reads = 20, .bytes = "k"}};

  ASSERT_EQ(RunMurvex(host, "").exit_code, 0);
  EXPECT_GT(host.clock_reads, 4);  // the clock did run into the next day
  EXPECT_EQ(DateLine, "Current Date: Wednesday, October 7, 2026");
}

}  // namespace
}  // namespace murvex::testing
