// The figures the chart is drawn from, computed by the real main sequence from the disk answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "disk/disk_figures.h"
#include "support/program_run.h"

namespace murvex::testing {
namespace {

struct FiguresCase {
  const char* name;
  uint64_t total;
  uint64_t free;
  int64_t used, scale, free_height, used_height, free_percent, used_percent, used_degrees;
};

class ChartFigures : public ::testing::TestWithParam<FiguresCase> {};

TEST_P(ChartFigures, FromTheDiskAnswer) {
  const FiguresCase& c = GetParam();
  ScriptedHost host = ExampleHost();
  host.disks[0] = Drive(c.total, c.free);

  ASSERT_EQ(RunMurvex(host, "").exit_code, 0);

  const DiskFigures& f = Figures;
  EXPECT_EQ(f.TotalBytes, static_cast<int64_t>(c.total));
  EXPECT_EQ(f.FreeBytes, static_cast<int64_t>(c.free));
  EXPECT_EQ(f.UsedBytes, c.used);
  EXPECT_EQ(f.BarScale, c.scale);
  EXPECT_EQ(f.FreeBarHeight, c.free_height);
  EXPECT_EQ(f.UsedBarHeight, c.used_height);
  EXPECT_EQ(f.FreePercent, c.free_percent);
  EXPECT_EQ(f.UsedPercent, c.used_percent);
  EXPECT_EQ(f.UsedDegrees, c.used_degrees);
  EXPECT_EQ(f.TotalDigits, std::to_string(c.total));
  EXPECT_EQ(f.FreeDigits, std::to_string(c.free));
  EXPECT_EQ(f.UsedDigits, std::to_string(c.used));
  EXPECT_EQ(f.FreePercentDigits, std::to_string(c.free_percent));
  EXPECT_EQ(f.UsedPercentDigits, std::to_string(c.used_percent));
  EXPECT_LE(f.FreeBarHeight + f.UsedBarHeight, 200);
}

// Shares are computed in double precision. Where the exact share is a whole number of degrees or
// a half per cent, that gives the exact value (120; 3, 98 and 351), not the one-lower value of a
// 40-bit real type (119; 2, 97 and 350).
INSTANTIATE_TEST_SUITE_P(
    Drives, ChartFigures,
    ::testing::Values(
        FiguresCase{"Example", 1457664, 1213952, 243712, 7288, 166, 33, 83, 17, 60},
        FiguresCase{"OneEighthFree", 1457664, 182208, 1275456, 7288, 25, 175, 13, 88, 315},
        FiguresCase{"Full", 1457664, 0, 1457664, 7288, 0, 200, 0, 100, 360},
        FiguresCase{"Empty", 1457664, 1457664, 0, 7288, 200, 0, 100, 0, 0},
        FiguresCase{"ThousandOfFortyThousand", 40000, 1000, 39000, 200, 5, 195, 3, 98, 351},
        FiguresCase{"OneThirdUsed", 3000000, 2000000, 1000000, 15000, 133, 66, 67, 33, 120},
        // 64-bit counts: a 2 TB drive, far beyond what 32 bits hold.
        FiguresCase{"TwoTerabytes", 2000000000000, 500000000000, 1500000000000, 10000000000, 50,
                    150, 25, 75, 270},
        // Below 40,000 bytes: the scale stays at least 1 and the stack no taller than 200.
        FiguresCase{"ThreeHundredNinetyNine", 399, 0, 399, 1, 0, 200, 0, 100, 360},
        FiguresCase{"HundredBytesHalfFree", 100, 50, 50, 1, 50, 50, 50, 50, 180},
        FiguresCase{"OneByte", 1, 1, 0, 1, 1, 0, 100, 0, 0},
        FiguresCase{"ThreeHundredNinetyNineAllFree", 399, 399, 0, 1, 200, 0, 100, 0, 0},
        FiguresCase{"ThreeHundredMostlyFree", 300, 250, 50, 1, 200, 0, 83, 17, 60}),
    [](const auto& info) { return std::string(info.param.name); });

// The second query rejected after the first accepted: the free count is -1 and the chart still
// draws; the stack is cut to the capacity bar.
TEST(ChartFiguresFreeRejected, FreeCountIsMinusOne) {
  ScriptedHost host = ExampleHost();
  host.rejections_after_queries = 1;

  ASSERT_EQ(RunMurvex(host, "").exit_code, 0);

  EXPECT_EQ(Figures.FreeBytes, -1);
  EXPECT_EQ(Figures.FreeDigits, "-1");
  EXPECT_EQ(Figures.UsedBytes, 1457665);
  EXPECT_EQ(Figures.FreeBarHeight, 0);
  EXPECT_EQ(Figures.UsedBarHeight, 200);
  EXPECT_EQ(Figures.FreePercent, 0);
  EXPECT_EQ(Figures.UsedDegrees, 360);
}

// A rejected drive, or one of no bytes, ends the program in text mode with the blinking message.
TEST(InvalidDrive, EndsWithTheMessage) {
  struct {
    const char* name;
    const char* tail;
    bool zero_bytes;
  } cases[] = {{"unmapped A", "a:", false},
               {"rejected current drive", "", false},
               {"zero-byte drive", "", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHost host = ExampleHost();
    host.disks.clear();
    if (c.zero_bytes) host.disks[0] = Drive(0, 0);

    ProgramResult result = RunMurvex(host, c.tail);

    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(RowText(result.screen, 10).substr(19, 32), "Invalid drive given as parameter");
    EXPECT_EQ(result.screen.cells[9][19].attribute, 135);
    EXPECT_EQ(result.screen.cursor_row, 11);
    EXPECT_EQ(result.screen.cursor_column, 1);
    EXPECT_EQ(host.output.find("You were in MURVEX"), std::string::npos);
  }
}

}  // namespace
}  // namespace murvex::testing
