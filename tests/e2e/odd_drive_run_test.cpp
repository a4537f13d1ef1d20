// The real program on drives that answer as no healthy one does, made with a small FUSE file
// system: sizes past 64 bits, more free than total, a drive of one byte, an answer that fails
// after the first. Each run ends as a chart does, and the chart stands where the figures, held in
// range, put it: the stacked bar's blocks, and a background that no fill has run over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/posix/free_space.h"
#include "support/odd_statfs_mount.h"
#include "support/surface_picture.h"

namespace murvex::testing {
namespace {

constexpr Rgb kBlue{0x00, 0x00, 0xAA};  // the outlines
constexpr Rgb kGreen{0x00, 0xAA, 0x00};
constexpr Rgb kRed{0xAA, 0x00, 0x00};
constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};  // the background

constexpr uint64_t kTwoTo50 = uint64_t{1} << 50;
constexpr uint64_t kTwoTo52 = uint64_t{1} << 52;

char Letter(const Rgb& color) {
  if (color == kBlue) return 'b';
  if (color == kGreen) return 'g';
  if (color == kRed) return 'r';
  if (color == kWhite) return '.';
  return '?';
}

// The stacked bar's front down x = 125 from its top edge, one letter a row.
std::string StackedBarColumn(const RgbImage& image) {
  std::string out;
  for (int y = 20; y <= 230; ++y) out += Letter(image.At(125, y));
  return out;
}
std::string ExpectedColumn(int free_height, int used_height) {
  std::string out = "b";
  if (free_height > 0) out += std::string(free_height - 1, 'g') + "b";
  if (used_height > 0) out += std::string(used_height - 1, 'r') + "b";
  return out + std::string(211 - out.size(), '.');
}

struct OddDriveCase {
  const char* name;
  StatfsAnswer answer;
  int free_height, used_height;
  // Where the program asked again after the answers ran out: the free count is -1 and the stack
  // is drawn as a full drive's.
  int failed_free_height = 0, failed_used_height = 200;
};
void PrintTo(const OddDriveCase& c, std::ostream* out) { *out << c.name; }

class OddDriveRun : public ::testing::TestWithParam<OddDriveCase> {};

TEST_P(OddDriveRun, ChartsFiguresInRange) {
  const OddDriveCase& c = GetParam();
  OddStatfsMount drive(c.answer);
  if (!drive.Error().empty()) GTEST_SKIP() << "no FUSE file system for the test: " << drive.Error();

  std::string error;
  const RgbImage image = ChartOfDriveC(drive.Path(), std::string("odd-") + c.name, error);
  ASSERT_EQ(error, "");
  const bool asked_after_answers =
      c.answer.good_answers >= 0 && drive.StatfsCalls() > c.answer.good_answers;
  EXPECT_EQ(StackedBarColumn(image),
            asked_after_answers ? ExpectedColumn(c.failed_free_height, c.failed_used_height)
                                : ExpectedColumn(c.free_height, c.used_height))
      << drive.StatfsCalls() << " statfs calls";
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{639, 0}, std::pair{0, 349},
                             std::pair{639, 349}, std::pair{95, 100}, std::pair{300, 120}}) {
    EXPECT_EQ(Letter(image.At(x, y)), '.') << "background at (" << x << ", " << y << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drives, OddDriveRun,
    ::testing::Values(
        // 2^64 bytes, a quarter of it free by the first answer; every later statfs fails. The size
        // is shown as the largest count, its free bytes scaled with it: still a quarter.
        OddDriveCase{"PastSixtyFourBitsThenFailing", {4096, kTwoTo52, kTwoTo50, 1}, 50, 150},
        OddDriveCase{"MoreFreeThanTotal", {4096, 1000, 5000, -1}, 200, 0},
        OddDriveCase{"OneByteFull", {1, 1, 0, -1}, 0, 200},
        OddDriveCase{"OneByteEmpty", {1, 1, 1, -1}, 200, 0},
        OddDriveCase{"OneBlockEmpty", {4096, 1, 1, -1}, 200, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Where statvfs is read: more free than total is all of it free.
TEST(FreeSpaceOfAnOddDrive, FreeAboveTotalIsClampedToTotal) {
  OddStatfsMount drive({4096, 1000, 5000, -1});
  if (!drive.Error().empty()) GTEST_SKIP() << "no FUSE file system for the test: " << drive.Error();
  const DiskAnswer answer = QueryFreeSpaceAt(drive.Path());
  EXPECT_EQ(answer.SectorsPerCluster, 1u);
  EXPECT_EQ(answer.BytesPerSector, 4096u);
  EXPECT_EQ(answer.TotalClusters, 1000u);
  EXPECT_EQ(answer.FreeClusters, 1000u);
}

// The drive table of the real program shows the same answer.
TEST(FreeSpaceOfAnOddDrive, TheDriveListingShowsNoMoreFreeThanTotal) {
  OddStatfsMount drive({4096, 1000, 5000, -1});
  if (!drive.Error().empty()) GTEST_SKIP() << "no FUSE file system for the test: " << drive.Error();
  const std::string command = std::string("timeout 30 ") + MURVEX_BINARY +
                              " --drives --json --drive=C:" + drive.Path() + " </dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string listing;
  char buffer[4096];
  for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    listing.append(buffer, count);
  }
  ASSERT_EQ(pclose(pipe), 0) << listing;
  std::string line;
  for (size_t start = 0; start < listing.size();) {
    const size_t end = std::min(listing.find('\n', start), listing.size());
    if (listing.substr(start, end - start).find("\"letter\":\"C\"") != std::string::npos) {
      line = listing.substr(start, end - start);
    }
    start = end + 1;
  }
  EXPECT_NE(line.find("\"capacity\":4096000"), std::string::npos) << listing;
  EXPECT_NE(line.find("\"free\":4096000"), std::string::npos) << listing;
  EXPECT_NE(line.find("\"used_percent\":0"), std::string::npos) << listing;
}

TEST(FreeSpaceOfAnOddDrive, AFailingStatfsIsARejectionAtOnce) {
  OddStatfsMount drive({4096, 1000, 500, 1});
  if (!drive.Error().empty()) GTEST_SKIP() << "no FUSE file system for the test: " << drive.Error();
  EXPECT_EQ(QueryFreeSpaceAt(drive.Path()).TotalClusters, 1000u);
  bool timed_out = true;
  EXPECT_EQ(QueryFreeSpaceAt(drive.Path(), kFreeSpaceTimeoutMs, &timed_out).SectorsPerCluster,
            kRejectedDrive);
  EXPECT_FALSE(timed_out);
}

}  // namespace
}  // namespace murvex::testing
