// The exit report: the elapsed time between the start and the end readings, on row 11.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "flow/color_scheme.h"
#include "support/program_run.h"

namespace murvex::testing {
namespace {

struct ReportCase {
  WallClock start;
  WallClock end;
  std::string hours;  // the two-character fields, as they stand on the screen
  std::string minutes;
  std::string seconds;
};

class TimeReport : public ::testing::TestWithParam<ReportCase> {};

std::string Cells(const TextScreen& screen, int row, int column, int count) {
  return RowText(screen, row).substr(column - 1, count);
}

TEST_P(TimeReport, ShowsTheElapsedTimeInItsFields) {
  const ReportCase& c = GetParam();
  ScriptedHost host = ExampleHost();
  // The start time, the date line, then the end time: a key is waiting, so the clock reads none.
  host.clock_readings = {c.start, c.start, c.end};

  ProgramResult result = RunMurvex(host, "");

  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(Cells(result.screen, 11, 33, 2), c.hours);
  EXPECT_EQ(Cells(result.screen, 11, 43, 2), c.minutes);
  EXPECT_EQ(Cells(result.screen, 11, 55, 2), c.seconds);
  EXPECT_EQ(RowText(result.screen, 11), "         You were in MURVEX for " + c.hours + " hours, " +
                                            c.minutes + " minutes, " + c.seconds + " seconds." +
                                            std::string(15, ' '));
}

INSTANTIATE_TEST_SUITE_P(
    Readings, TimeReport,
    ::testing::Values(ReportCase{At(10, 15, 40), At(10, 17, 5), " 0", " 1", "25"},
                      ReportCase{At(8, 0, 0), At(19, 30, 45), "11", "30", "45"},
                      ReportCase{At(23, 59, 50), At(0, 0, 10), " 0", " 0", "20"},
                      ReportCase{At(9, 59, 59), At(10, 0, 0), " 0", " 0", " 1"},
                      ReportCase{At(10, 0, 0, 99), At(10, 0, 1, 0), " 0", " 0", " 1"},
                      ReportCase{At(10, 0, 1, 0), At(10, 0, 1, 99), " 0", " 0", " 0"},
                      ReportCase{At(12, 0, 0), At(11, 59, 59), "23", "59", "59"},
                      ReportCase{At(6, 30, 0), At(6, 30, 0), " 0", " 0", " 0"}),
    [](const auto& info) {
      auto stamp = [](const WallClock& t) {
        return std::to_string(t.Hour) + "_" + std::to_string(t.Minute) + "_" +
               std::to_string(t.Second) + "_" + std::to_string(t.Hundredths);
      };
      return "From" + stamp(info.param.start) + "To" + stamp(info.param.end);
    });

// The wall clock set back, or moved on to summer time, during a run: the count is the time that
// passed, never the difference of the two readings of the time of day.
TEST(TimeReportWithAJump, CountsTheTimeThatPassed) {
  struct JumpCase {
    WallClock start, end;
    int64_t jump_ms;  // the wall clock's jump before the end reading
    std::string seconds;
  } cases[] = {
      {At(10, 0, 0), At(9, 0, 5), -3600 * 1000, " 5"},     // set back an hour
      {At(1, 59, 58), At(3, 0, 1), 3600 * 1000, " 3"},     // summer time
      {At(10, 0, 0), At(10, 0, 7), 86402 * 1000LL, " 5"},  // set on by a day and two seconds
  };
  for (const JumpCase& c : cases) {
    SCOPED_TRACE(c.seconds);
    ScriptedHost host = ExampleHost();
    // The start time, the date line, then the end time, as above.
    host.clock_readings = {c.start, c.start, c.end};
    host.wall_jumps_ms = {{3, c.jump_ms}};
    ProgramResult result = RunMurvex(host, "");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(Cells(result.screen, 11, 33, 2), " 0");
    EXPECT_EQ(Cells(result.screen, 11, 43, 2), " 0");
    EXPECT_EQ(Cells(result.screen, 11, 55, 2), c.seconds);
  }
}

// The sentence takes UsedBarColor, the numbers FreePieColor, and the cursor ends on row 20.
TEST(TimeReportColours, FollowTheScheme) {
  struct {
    const char* tail;
    uint8_t sentence;
    uint8_t numbers;
  } cases[] = {{"", 4, 14}, {"/m", 7, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    ScriptedHost host = ExampleHost();
    ProgramResult result = RunMurvex(host, c.tail);
    const auto& row = result.screen.cells[10];
    for (int column : {10, 31, 36, 41, 46, 53, 58, 65}) {
      EXPECT_EQ(row[column - 1].attribute, c.sentence) << "column " << column;
    }
    for (int column : {33, 34, 43, 44, 55, 56}) {
      EXPECT_EQ(row[column - 1].attribute, c.numbers) << "column " << column;
    }
    EXPECT_EQ(result.screen.cursor_column, 1);
    EXPECT_EQ(result.screen.cursor_row, 20);
  }
}

}  // namespace
}  // namespace murvex::testing
