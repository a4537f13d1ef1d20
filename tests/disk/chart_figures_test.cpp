// The figures the chart is drawn from, computed by the real main sequence from the disk answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "disk/disk_figures.h"
#include "flow/color_scheme.h"
#include "support/program_run.h"
#include "support/surface_picture.h"

namespace murvex::testing {
namespace {

// What the chart is to be drawn from: the counts, the bars' heights, the shares; the texts are
// the counts' and shares' digits.
struct Expected {
  uint64_t total, free, used;
  int64_t free_height, used_height, free_percent, used_percent, used_degrees;
  bool free_rejected = false;  // the free count reads -1, and free is 0
};

// Every figure of the last run against `e`, the texts included; the stack never outgrows the
// capacity bar's 200 pixels.
void ExpectFigures(const Expected& e) {
  const DiskFigures& f = Figures;
  EXPECT_EQ(f.TotalBytes, e.total);
  EXPECT_EQ(f.FreeBytes, e.free);
  EXPECT_EQ(f.UsedBytes, e.used);
  EXPECT_EQ(f.FreeBarHeight, e.free_height);
  EXPECT_EQ(f.UsedBarHeight, e.used_height);
  EXPECT_EQ(f.FreePercent, e.free_percent);
  EXPECT_EQ(f.UsedPercent, e.used_percent);
  EXPECT_EQ(f.UsedDegrees, e.used_degrees);
  EXPECT_EQ(f.TotalDigits, std::to_string(e.total));
  EXPECT_EQ(f.FreeRejected, e.free_rejected);
  EXPECT_EQ(f.FreeDigits, e.free_rejected ? "-1" : std::to_string(e.free));
  EXPECT_EQ(f.UsedDigits, std::to_string(e.used));
  EXPECT_EQ(f.FreePercentDigits, std::to_string(e.free_percent));
  EXPECT_EQ(f.UsedPercentDigits, std::to_string(e.used_percent));
  EXPECT_LE(f.FreeBarHeight + f.UsedBarHeight, 200);
}

struct FiguresCase {
  const char* name;
  uint64_t total;
  uint64_t free;
  uint64_t used, scale;
  int64_t free_height, used_height, free_percent, used_percent, used_degrees;
};

class ChartFigures : public ::testing::TestWithParam<FiguresCase> {};

TEST_P(ChartFigures, FromTheDiskAnswer) {
  const FiguresCase& c = GetParam();
  ScriptedHost host = ExampleHost();
  host.disks[0] = Drive(c.total, c.free);

  ASSERT_EQ(RunMurvex(host, "").exit_code, 0);

  ExpectFigures({c.total, c.free, c.used, c.free_height, c.used_height, c.free_percent,
                 c.used_percent, c.used_degrees});
  EXPECT_EQ(Figures.BarScale, c.scale);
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
        // Below 40,000 bytes: the scale stays at least 1, and the heights are the shares of the
        // bar's 200 pixels, so that the stack fills the bar as on any larger drive.
        FiguresCase{"ThreeHundredNinetyNine", 399, 0, 399, 1, 0, 200, 0, 100, 360},
        FiguresCase{"HundredBytesHalfFree", 100, 50, 50, 1, 100, 100, 50, 50, 180},
        FiguresCase{"OneByte", 1, 1, 0, 1, 200, 0, 100, 0, 0},
        FiguresCase{"ThreeHundredNinetyNineAllFree", 399, 399, 0, 1, 200, 0, 100, 0, 0},
        FiguresCase{"ThreeHundredMostlyFree", 300, 250, 50, 1, 166, 33, 83, 17, 60},
        FiguresCase{"JustBelowFortyThousand", 39999, 9999, 30000, 199, 49, 150, 25, 75, 270}),
    [](const auto& info) { return std::string(info.param.name); });

// The second query rejected after the first accepted: the free count is -1 and the chart still
// draws; the stack is cut to the capacity bar.
TEST(ChartFiguresFreeRejected, FreeCountIsMinusOne) {
  ScriptedHost host = ExampleHost();
  host.rejections_after_queries = 1;

  ASSERT_EQ(RunMurvex(host, "").exit_code, 0);

  ExpectFigures({.total = 1457664,
                 .free = 0,
                 .used = 1457665,
                 .free_height = 0,
                 .used_height = 200,
                 .free_percent = 0,
                 .used_percent = 100,
                 .used_degrees = 360,
                 .free_rejected = true});
}

constexpr uint64_t kTwoTo62 = uint64_t{1} << 62;
constexpr uint64_t kTwoTo63 = uint64_t{1} << 63;
constexpr uint64_t kAllOnes = UINT64_MAX;

// An answer of the free-space service as it comes: any counts, products beyond 64 bits included.
DiskAnswer Answer(uint64_t bytes_per_sector, uint64_t total_clusters, uint64_t free_clusters) {
  return DiskAnswer{.SectorsPerCluster = 1,
                    .FreeClusters = free_clusters,
                    .BytesPerSector = bytes_per_sector,
                    .TotalClusters = total_clusters};
}

struct OddAnswerCase {
  const char* name;
  DiskAnswer answer;
  bool free_query_rejected;  // the second of the two questions fails: the free count reads -1
  Expected figures;
};
void PrintTo(const OddAnswerCase& c, std::ostream* out) { *out << c.name; }

// The background is colour number 0, which the scheme's background colour shows.
constexpr uint8_t kBackground = 0;

class OddAnswers : public ::testing::TestWithParam<OddAnswerCase> {};

// The colour of the stacked bar's front at x = 125, row by row from its top edge: the free block,
// the edge between, the used block, the bottom edge, then the background.
std::string StackedBarColumn(const Surface& screen, int from, int to) {
  std::string out;
  for (int y = from; y <= to; ++y) out += "0123456789ABCDEF"[screen.At(125, y)];
  return out;
}
std::string ExpectedStackedBarColumn(int64_t free_height, int64_t used_height, int to) {
  const ColorScheme& s = StandardScheme;
  std::string out(1, "0123456789ABCDEF"[s.DrawColor]);
  auto add = [&](int64_t rows, uint8_t color) { out.append(rows, "0123456789ABCDEF"[color]); };
  if (free_height > 0) {
    add(free_height - 1, s.FreeBarColor);
    add(1, s.DrawColor);
  }
  if (used_height > 0) {
    add(used_height - 1, s.UsedBarColor);
    add(1, s.DrawColor);
  }
  add(to - 20 + 1 - static_cast<int>(out.size()), kBackground);
  return out;
}

// Whatever the service answers, every figure stays in range and the chart stays whole: no fill
// runs out of its face over the background, and the texts show the figures.
TEST_P(OddAnswers, GiveFiguresInRangeAndAWholeChart) {
  const OddAnswerCase& c = GetParam();
  ScriptedHost host = ExampleHost();
  host.disks[0] = c.answer;
  if (c.free_query_rejected) host.rejections_after_queries = 1;

  const Surface screen = ChartScreen(host);

  const Expected& e = c.figures;
  ExpectFigures(e);

  const ColorScheme& s = StandardScheme;
  const Face background = FaceAt(screen, 0, 0);
  EXPECT_EQ(background.color, kBackground);
  EXPECT_EQ(background.box, (Box{0, 0, 639, 349})) << "the background is cut up";
  // The gap between the two bars and the strip below them are background too.
  EXPECT_EQ(FaceAt(screen, 95, 100).color, kBackground);
  EXPECT_EQ(FaceAt(screen, 95, 100).pixels, background.pixels);
  EXPECT_EQ(StackedBarColumn(screen, 20, 230),
            ExpectedStackedBarColumn(e.free_height, e.used_height, 230));
  EXPECT_EQ(TextAt(screen, 175, 30, s.DrawColor), "Free " + std::to_string(e.free_percent) + "%");
  EXPECT_EQ(TextAt(screen, 175, 180, s.DrawColor), "Used " + std::to_string(e.used_percent) + "%");
  EXPECT_EQ(TextAt(screen, 200, 245, s.DrawColor), std::to_string(e.total) + " bytes");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, OddAnswers,
    ::testing::Values(
        OddAnswerCase{"OneByteFull", Answer(1, 1, 0), false, {1, 0, 1, 0, 200, 0, 100, 360}},
        OddAnswerCase{"OneByteEmpty", Answer(1, 1, 1), false, {1, 1, 0, 200, 0, 100, 0, 0}},
        OddAnswerCase{
            "OneBlockFull", Answer(4096, 1, 0), false, {4096, 0, 4096, 0, 200, 0, 100, 360}},
        OddAnswerCase{
            "OneBlockEmpty", Answer(4096, 1, 1), false, {4096, 4096, 0, 200, 0, 100, 0, 0}},
        // Unsigned 64-bit counts hold 2^63 bytes and up to 2^64 - 1 exactly.
        OddAnswerCase{"TwoToThe63",
                      Answer(1, kTwoTo63, kTwoTo62),
                      false,
                      {kTwoTo63, kTwoTo62, kTwoTo62, 100, 100, 50, 50, 180}},
        OddAnswerCase{"TwoToThe64LessOneHalfFree",
                      Answer(1, kAllOnes, kTwoTo63),
                      false,
                      {kAllOnes, kTwoTo63, kTwoTo63 - 1, 100, 100, 50, 50, 180}},
        OddAnswerCase{"TwoToThe64LessOneAllFree",
                      Answer(1, kAllOnes, kAllOnes),
                      false,
                      {kAllOnes, kAllOnes, 0, 200, 0, 100, 0, 0}},
        OddAnswerCase{"TwoToThe64LessOneFull",
                      Answer(1, kAllOnes, 0),
                      false,
                      {kAllOnes, 0, kAllOnes, 0, 200, 0, 100, 360}},
        // 4096-byte blocks, 2^62 of them: 2^74 bytes, shown as 2^64 - 1 with the free 2^52 scaled
        // by the same 2^-10 (less the rounding): (2^64 - 1) x 2^52 / 2^74, rounded down.
        OddAnswerCase{"ProductBeyond64Bits",
                      Answer(4096, kTwoTo62, uint64_t{1} << 40),
                      false,
                      {kAllOnes, (uint64_t{1} << 42) - 1, kAllOnes - ((uint64_t{1} << 42) - 1), 0,
                       199, 0, 100, 359}},
        // A quarter free of 2^66 bytes stays a quarter.
        OddAnswerCase{"QuarterFreeBeyond64Bits",
                      Answer(16, kTwoTo62, uint64_t{1} << 60),
                      false,
                      {kAllOnes, kAllOnes / 4, kAllOnes - kAllOnes / 4, 50, 150, 25, 75, 270}},
        OddAnswerCase{"ClustersBeyond64BitsOfBytes",
                      Answer(kAllOnes, kAllOnes, kAllOnes),
                      false,
                      {kAllOnes, kAllOnes, 0, 200, 0, 100, 0, 0}},
        // More free than there is: all of it is free.
        OddAnswerCase{"FreeAboveTotal",
                      Answer(4096, 1000, 5000),
                      false,
                      {4096000, 4096000, 0, 200, 0, 100, 0, 0}},
        OddAnswerCase{"FreeAboveTotalOnAOneByteDrive",
                      Answer(1, 1, kAllOnes),
                      false,
                      {1, 1, 0, 200, 0, 100, 0, 0}},
        // The free-space question fails after the size question: -1 free, drawn as a full drive.
        OddAnswerCase{"FreeRejectedOnA2To63ByteDrive",
                      Answer(1, kTwoTo63, 0),
                      true,
                      {kTwoTo63, 0, kTwoTo63 + 1, 0, 200, 0, 100, 360, true}},
        // One more than the largest count does not fit: the used count stays at the largest.
        OddAnswerCase{"FreeRejectedOnTheLargestDrive",
                      Answer(1, kAllOnes, 0),
                      true,
                      {kAllOnes, 0, kAllOnes, 0, 200, 0, 100, 360, true}},
        OddAnswerCase{"FreeRejectedOnAOneByteDrive",
                      Answer(1, 1, 0),
                      true,
                      {1, 0, 2, 0, 200, 0, 100, 360, true}},
        OddAnswerCase{"FreeRejectedOnA399ByteDrive",
                      Answer(1, 399, 0),
                      true,
                      {399, 0, 400, 0, 200, 0, 100, 360, true}}),
    [](const auto& info) { return std::string(info.param.name); });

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
