#include "platform/posix/free_space.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <cstdio>
#include <filesystem>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <set>
#include <thread>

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

// Time enough for a query's child to reach a stuck drive, on a machine however loaded.
constexpr std::chrono::seconds kPatience{30};

// The question reaches the drive, whose server never answers: the query gives up at the timeout,
// having asked once.
TEST(FreeSpace, AMountThatNeverAnswersIsRejectedAtTheTimeout) {
  StuckMount stuck;
  if (!stuck.Error().empty()) GTEST_SKIP() << "no stuck mount to try: " << stuck.Error();
  const auto start = std::chrono::steady_clock::now();
  bool timed_out = false;
  DiskAnswer answer = QueryFreeSpaceAt(stuck.Path(), kFreeSpaceTimeoutMs, &timed_out);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(Rejected(answer));
  EXPECT_TRUE(timed_out);
  // A wait cut short of the timeout would give up on a drive that is merely slow; a loaded
  // machine only makes the wait longer.
  EXPECT_GE(took, std::chrono::milliseconds(kFreeSpaceTimeoutMs));
  ASSERT_TRUE(stuck.WaitForMoreThan(0, kPatience)) << "the question never reached the drive";
  EXPECT_EQ(stuck.Questions(), 1) << "asked again after the first went unanswered";
}

// The program asks for a drive's size and then for its free space: a drive that hung on the first
// question is not asked, nor waited for, again.
TEST(FreeSpace, AHungDriveIsWaitedForOnlyOnce) {
  StuckMount stuck;
  if (!stuck.Error().empty()) GTEST_SKIP() << "no stuck mount to try: " << stuck.Error();
  PosixHost host(DriveTable{{"/", stuck.Path(), "", "/", "", ""}});
  EXPECT_TRUE(Rejected(host.QueryFreeSpace(1)));
  ASSERT_TRUE(stuck.WaitForMoreThan(0, kPatience)) << "the question never reached the drive";
  const int asked = stuck.Questions();
  EXPECT_TRUE(Rejected(host.QueryFreeSpace(1)));
  EXPECT_FALSE(Rejected(host.QueryFreeSpace(3))) << "another drive still answers";
  // A second question would have had the whole timeout, and the other drive's answer, to get
  // there.
  EXPECT_EQ(stuck.Questions(), asked) << "the hung drive was asked again";
}

// The figures of one run come from one moment: the free space asked for after the size is the
// same answer, even when the drive changed in between.
TEST(FreeSpace, TheHostAsksEachDriveOnceARun) {
  PrivateMount disk("tmpfs", "size=8m");
  if (!disk.Error().empty()) GTEST_SKIP() << "no tmpfs to measure: " << disk.Error();
  PosixHost host(DriveTable{{disk.Path(), disk.Path(), "", "", "", ""}});
  const DiskAnswer first = host.QueryFreeSpace(1);
  std::ofstream(disk.Path() + "/filler") << std::string(1 << 20, 'x');
  const DiskAnswer second = host.QueryFreeSpace(1);
  EXPECT_EQ(second.FreeClusters, first.FreeClusters);
  EXPECT_EQ(second.TotalClusters, first.TotalClusters);
  EXPECT_LT(host.QueryFreeSpace(0).FreeClusters, first.FreeClusters)
      << "another drive number is asked anew and sees the filler";
}

// The query's children of this process, by their parent's number.
std::vector<pid_t> ChildrenOfThisProcess() {
  std::vector<pid_t> children;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return children;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t after_name = text.rfind(')');
    if (after_name == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(text.c_str() + after_name + 1, " %c %d", &state, &parent) == 2 &&
        parent == getpid()) {
      children.push_back(pid);
    }
  }
  closedir(proc);
  return children;
}

std::string Target(pid_t pid, int fd) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd),
                                       error)
      .string();
}

// A child stuck in a dead mount must hold nothing of whoever runs the program: nothing is open
// in it but the path it asks about.
TEST(FreeSpace, TheQueryChildHoldsNothingOfTheCallers) {
  StuckMount stuck;
  if (!stuck.Error().empty()) GTEST_SKIP() << "no stuck mount to try: " << stuck.Error();
  ASSERT_NE(Target(getpid(), 1), "") << "the test needs its own output to be something";
  const int asked = stuck.Questions();
  auto query = std::async(std::launch::async, [&] { return QueryFreeSpaceAt(stuck.Path()); });
  // The child is looked at once its question has reached the drive: it has let go of what it
  // inherited by then.
  ASSERT_TRUE(stuck.WaitForMoreThan(asked, kPatience)) << "the question never reached the drive";
  std::vector<pid_t> children = ChildrenOfThisProcess();
  ASSERT_EQ(children.size(), 1u) << "no query child, or more than one";
  const pid_t child = children.front();
  std::set<std::string> open;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(child) + "/fd", error)) {
    open.insert(entry.path().filename().string());
  }
  ASSERT_FALSE(error) << error.message();
  std::multiset<std::string> kinds;
  for (const std::string& fd : open) {
    const std::string target = Target(child, std::stoi(fd));
    kinds.insert(target == stuck.Path() ? "path" : target);
  }
  EXPECT_EQ(kinds, (std::multiset<std::string>{"path"}));
  EXPECT_TRUE(Rejected(query.get())) << "the stuck drive answered";
}

}  // namespace
}  // namespace murvex::testing
