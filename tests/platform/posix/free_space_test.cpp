#include "platform/posix/free_space.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <chrono>
#include <fstream>

#include "support/private_mounts.h"

namespace murvex::testing {
namespace {

bool Rejected(const DiskAnswer& answer) { return answer.SectorsPerCluster == kRejectedDrive; }

TEST(FreeSpace, AnswersWithStatvfsFiguresOfARealFileSystem) {
  PrivateMount disk("tmpfs", "size=8m");
  if (!disk.Error().empty()) GTEST_SKIP() << "no tmpfs to measure: " << disk.Error();
  // Some of it used, so that free and total differ.
  std::ofstream(disk.Path() + "/filler") << std::string(1 << 20, 'x');

  DiskAnswer answer = QueryFreeSpaceAt(disk.Path());
  struct statvfs status {};
  ASSERT_EQ(statvfs(disk.Path().c_str(), &status), 0);
  EXPECT_EQ(answer.SectorsPerCluster, 1u);
  EXPECT_EQ(answer.BytesPerSector, status.f_frsize);
  EXPECT_EQ(answer.TotalClusters, status.f_blocks);
  EXPECT_EQ(answer.FreeClusters, status.f_bavail);
  EXPECT_EQ(answer.BytesPerSector * answer.TotalClusters, 8u << 20);
  EXPECT_LE(answer.BytesPerSector * answer.FreeClusters, 7u << 20);
}

TEST(FreeSpace, PathInsideAFileSystemGivesThatFileSystem) {
  DiskAnswer answer = QueryFreeSpaceAt("/proc/self");
  struct statvfs status {};
  ASSERT_EQ(statvfs("/proc/self", &status), 0);
  EXPECT_EQ(answer.TotalClusters, status.f_blocks);
  EXPECT_EQ(answer.BytesPerSector, status.f_frsize);
}

TEST(FreeSpace, NoDriveOrAStatvfsErrorIsRejected) {
  EXPECT_TRUE(Rejected(QueryFreeSpaceAt("")));
  EXPECT_TRUE(Rejected(QueryFreeSpaceAt("/no/such/directory/anywhere")));
}

TEST(FreeSpace, AMountThatNeverAnswersIsRejectedInTwoSeconds) {
  HungMount hung;
  if (!hung.Error().empty()) GTEST_SKIP() << "no hung mount to try: " << hung.Error();
  auto start = std::chrono::steady_clock::now();
  DiskAnswer answer = QueryFreeSpaceAt(hung.Path());
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(Rejected(answer));
  EXPECT_GE(took, std::chrono::milliseconds(kFreeSpaceTimeoutMs));
  EXPECT_LT(took, std::chrono::milliseconds(kFreeSpaceTimeoutMs + 500));
}

}  // namespace
}  // namespace murvex::testing
