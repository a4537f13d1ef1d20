#include "platform/posix/free_space.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <chrono>
#include <fstream>

#include "platform/posix/posix_host.h"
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

TEST(FreeSpace, NoDriveOrAStatvfsErrorIsRejectedAtOnce) {
  for (const char* path : {"", "/no/such/directory/anywhere"}) {
    bool timed_out = true;
    EXPECT_TRUE(Rejected(QueryFreeSpaceAt(path, kFreeSpaceTimeoutMs, &timed_out))) << path;
    EXPECT_FALSE(timed_out) << path;
  }
}

TEST(FreeSpace, AMountThatNeverAnswersIsRejectedInTwoSeconds) {
  HungMount hung;
  if (!hung.Error().empty()) GTEST_SKIP() << "no hung mount to try: " << hung.Error();
  auto start = std::chrono::steady_clock::now();
  bool timed_out = false;
  DiskAnswer answer = QueryFreeSpaceAt(hung.Path(), kFreeSpaceTimeoutMs, &timed_out);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(Rejected(answer));
  EXPECT_TRUE(timed_out);
  EXPECT_GE(took, std::chrono::milliseconds(kFreeSpaceTimeoutMs));
  EXPECT_LT(took, std::chrono::milliseconds(kFreeSpaceTimeoutMs + 500));
}

// The program asks for a drive's size and then for its free space: a drive that hung on the first
// question is not waited for again.
TEST(FreeSpace, AHungDriveIsWaitedForOnlyOnce) {
  HungMount hung;
  if (!hung.Error().empty()) GTEST_SKIP() << "no hung mount to try: " << hung.Error();
  PosixHost host(DriveTable{{"/", hung.Path(), "", "/", "", ""}});
  EXPECT_TRUE(Rejected(host.QueryFreeSpace(1)));
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(Rejected(host.QueryFreeSpace(1)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_FALSE(Rejected(host.QueryFreeSpace(3))) << "another drive still answers";
}

}  // namespace
}  // namespace murvex::testing
