// The real program on a real file system: a tmpfs of known fill, mapped as drive C, charted with
// no display and written as a snapshot. The stacked bar and the cylinder's divider must stand where
// the drive's own statvfs figures put them.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

#include "support/surface_picture.h"

namespace murvex::testing {
namespace {

constexpr Rgb kBlue{0x00, 0x00, 0xAA};  // the outlines
constexpr Rgb kGreen{0x00, 0xAA, 0x00};
constexpr Rgb kRed{0xAA, 0x00, 0x00};
constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};  // the background

// A 4 MiB tmpfs mounted for the test and taken away after it.
class Tmpfs {
 public:
  Tmpfs() {
    char pattern[] = "/tmp/murvex-e2e-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      error_ = std::string("mkdtemp: ") + std::strerror(errno);
      return;
    }
    path_ = pattern;
    if (mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=4m") != 0) {
      error_ = "mount -t tmpfs: " + std::string(std::strerror(errno));
      return;
    }
    mounted_ = true;
  }
  ~Tmpfs() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    if (!path_.empty()) rmdir(path_.c_str());
  }
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string error_;
  bool mounted_ = false;
};

// The corrections added to the divider's reference row, as a table of totals by angle.
int DividerCorrection(int theta) {
  if (theta < 200) return 16;
  if (theta < 210) return 12;
  if (theta < 225) return 8;
  if (theta < 250) return 3;
  if (theta < 293) return 0;
  if (theta < 316) return 3;
  if (theta < 321) return 8;
  if (theta < 341) return 12;
  return 15;
}

std::string Hex(const Rgb& c) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", c.r, c.g, c.b);
  return text;
}

::testing::AssertionResult ColumnIs(const RgbImage& image, int x, int from, int to, Rgb color) {
  for (int y = from; y <= to; ++y) {
    if (image.At(x, y) == color) continue;
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << Hex(image.At(x, y))
                                         << ", expected " << Hex(color);
  }
  return ::testing::AssertionSuccess();
}

TEST(SnapshotOfARealDrive, AgreesWithStatvfs) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root; run the suite as root";
  Tmpfs drive;
  if (!drive.mounted()) GTEST_SKIP() << "no tmpfs for the test: " << drive.error();

  // About 70 per cent used, so the divider stands on the cylinder's side.
  {
    std::ofstream file(drive.path() + "/fill.bin", std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 720; ++i) file << block;
    ASSERT_TRUE(file.good());
  }
  struct statvfs figures {};
  ASSERT_EQ(statvfs(drive.path().c_str(), &figures), 0);
  const int64_t total = static_cast<int64_t>(figures.f_blocks * figures.f_frsize);
  const int64_t free = static_cast<int64_t>(figures.f_bavail * figures.f_frsize);
  const int64_t used = total - free;
  const int64_t scale = total / 200;
  const int free_height = static_cast<int>(free / scale);
  const int used_height = static_cast<int>(used / scale);
  const int theta = static_cast<int>(static_cast<double>(used) / static_cast<double>(total) * 360);
  ASSERT_GT(free_height, 2);
  ASSERT_GT(used_height, 2);
  ASSERT_TRUE(theta > 191 && theta < 355) << theta << " degrees";

  std::string error;
  const RgbImage image = ChartOfDriveC(drive.path(), "snapshot-statvfs-drive", error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 350);

  // The stacked bar's front, down its middle: free block, the edge between, used block, bottom.
  const int split = 20 + free_height;
  const int bottom = split + used_height;
  EXPECT_TRUE(ColumnIs(image, 125, 21, split - 1, kGreen));
  EXPECT_TRUE(ColumnIs(image, 125, split, split, kBlue));
  EXPECT_TRUE(ColumnIs(image, 125, split + 1, bottom - 1, kRed));
  EXPECT_TRUE(ColumnIs(image, 125, bottom, bottom, kBlue));
  EXPECT_TRUE(ColumnIs(image, 125, bottom + 1, bottom + 1, kWhite));

  // The divider, from the angle of the drive's used share.
  const double radians = theta * std::numbers::pi / 180;
  const int divider_x = 430 + static_cast<int>(80 * std::cos(radians));
  const int divider_y =
      90 + std::abs(static_cast<int>(80 * std::sin(radians))) + DividerCorrection(theta);
  SCOPED_TRACE(std::to_string(theta) + " degrees, divider at x " + std::to_string(divider_x));
  EXPECT_TRUE(ColumnIs(image, divider_x, divider_y - 17, divider_y + 88, kBlue));
  EXPECT_NE(image.At(divider_x - 1, 180), kBlue);
  EXPECT_NE(image.At(divider_x + 1, 180), kBlue);
}

}  // namespace
}  // namespace murvex::testing
