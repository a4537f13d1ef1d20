// The long-lived asker of --watch on real file systems: one child answers every question, an
// unmounted or vanished path is a removed drive, a mount that never answers is given up after the
// timeout with its child ended, and the answer wakes the host's wait for input.
#include "platform/posix/drive_watcher.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>

#include <signal.h>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>

#include "platform/posix/free_space.h"
#include "platform/posix/posix_host.h"
#include "support/private_mounts.h"

namespace murvex::testing {
namespace {

using Kind = WatchedDriveAnswer::Kind;

// Waits for the answer to the question that is out, as the program's wait does, and takes it.
WatchedDriveAnswer AnswerOf(DriveWatcher& watcher, uint64_t now_ms) {
  pollfd ready{watcher.AnswerFd(), POLLIN, 0};
  EXPECT_GE(ready.fd, 0) << "a question is out";
  // Only a guard against a hang: an answer comes within microseconds.
  EXPECT_EQ(poll(&ready, 1, 30000), 1);
  return watcher.Take(now_ms, kFreeSpaceTimeoutMs);
}

uint64_t FreeBytes(const WatchedDriveAnswer& answer) {
  return answer.answer.FreeClusters * answer.answer.BytesPerSector;
}

TEST(DriveWatcher, OneChildAnswersEveryQuestionWithTheFiguresOfTheMoment) {
  PrivateMount disk("tmpfs", "size=8m");
  if (!disk.Error().empty()) GTEST_SKIP() << "no tmpfs to watch: " << disk.Error();
  DriveWatcher watcher;
  ASSERT_TRUE(watcher.Start(disk.Path()));
  const pid_t child = watcher.Child();
  EXPECT_EQ(watcher.AnswerFd(), -1) << "nothing asked yet";
  EXPECT_EQ(watcher.Take(0, kFreeSpaceTimeoutMs).kind, Kind::None);

  watcher.Ask(0);
  const WatchedDriveAnswer empty = AnswerOf(watcher, 1);
  ASSERT_EQ(empty.kind, Kind::Answered);
  struct statvfs status {};
  ASSERT_EQ(statvfs(disk.Path().c_str(), &status), 0);
  EXPECT_EQ(empty.answer.BytesPerSector, status.f_frsize);
  EXPECT_EQ(empty.answer.TotalClusters, status.f_blocks);
  EXPECT_EQ(empty.answer.TotalClusters * empty.answer.BytesPerSector, 8u << 20);
  EXPECT_EQ(watcher.AnswerFd(), -1) << "the answer was taken";

  std::ofstream(disk.Path() + "/filler") << std::string(1 << 20, 'x');
  watcher.Ask(1000);
  const WatchedDriveAnswer filled = AnswerOf(watcher, 1001);
  ASSERT_EQ(filled.kind, Kind::Answered);
  EXPECT_EQ(FreeBytes(empty) - FreeBytes(filled), 1u << 20);
  EXPECT_EQ(watcher.Child(), child) << "the same child, not one per question";
}

TEST(DriveWatcher, ASecondQuestionWaitsForTheFirstAnswer) {
  PrivateMount disk("tmpfs", "size=8m");
  if (!disk.Error().empty()) GTEST_SKIP() << "no tmpfs to watch: " << disk.Error();
  DriveWatcher watcher;
  ASSERT_TRUE(watcher.Start(disk.Path()));
  watcher.Ask(0);
  watcher.Ask(10);
  ASSERT_EQ(AnswerOf(watcher, 20).kind, Kind::Answered);
  EXPECT_EQ(watcher.AnswerFd(), -1) << "one question, one answer";
}

struct GoneCase {
  const char* name;
  bool unmount;  // else the watched folder is removed
};
void PrintTo(const GoneCase& c, std::ostream* out) { *out << c.name; }

class WatchedPathGone : public ::testing::TestWithParam<GoneCase> {};

TEST_P(WatchedPathGone, IsARemovedDriveAndEndsTheChild) {
  PrivateMount disk("tmpfs", "size=8m");
  if (!disk.Error().empty()) GTEST_SKIP() << "no tmpfs to watch: " << disk.Error();
  const std::string path = GetParam().unmount ? disk.Path() : disk.Path() + "/folder";
  if (!GetParam().unmount) {
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  }
  DriveWatcher watcher;
  ASSERT_TRUE(watcher.Start(path));
  const pid_t child = watcher.Child();
  watcher.Ask(0);
  ASSERT_EQ(AnswerOf(watcher, 1).kind, Kind::Answered);

  if (GetParam().unmount) {
    // The path stays, now on the file system below the mount.
    ASSERT_EQ(umount2(disk.Path().c_str(), MNT_DETACH), 0);
  } else {
    ASSERT_EQ(rmdir(path.c_str()), 0);
  }
  watcher.Ask(1000);
  EXPECT_EQ(AnswerOf(watcher, 1001).kind, Kind::Removed);
  EXPECT_EQ(watcher.Child(), -1);
  EXPECT_EQ(waitpid(child, nullptr, WNOHANG), -1) << "the child was collected";
  watcher.Ask(2000);
  EXPECT_EQ(watcher.AnswerFd(), -1) << "nothing is asked any more";
  EXPECT_EQ(watcher.Take(9000, kFreeSpaceTimeoutMs).kind, Kind::None);
}

INSTANTIATE_TEST_SUITE_P(Watch, WatchedPathGone,
                         ::testing::Values(GoneCase{"Unmounted", true},
                                           GoneCase{"FolderRemoved", false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(DriveWatcher, AMountThatNeverAnswersIsGivenUpAtTheTimeoutAndItsChildEnded) {
  HungMount hung;
  if (!hung.Error().empty()) GTEST_SKIP() << "no hung mount to try: " << hung.Error();
  DriveWatcher watcher;
  ASSERT_TRUE(watcher.Start(hung.Path()));
  const pid_t child = watcher.Child();
  watcher.Ask(1000);
  EXPECT_EQ(watcher.Take(1000 + kFreeSpaceTimeoutMs - 1, kFreeSpaceTimeoutMs).kind, Kind::None);
  EXPECT_EQ(watcher.Take(1000 + kFreeSpaceTimeoutMs, kFreeSpaceTimeoutMs).kind, Kind::NotAnswering);
  EXPECT_EQ(watcher.AnswerFd(), -1);
  // Killed, so it ends; the test collects it, as nobody else in this process would, unless it
  // ended before the watcher let it go, which then collected it itself (a busy machine may run
  // the killed child first).
  int status = 0;
  const pid_t collected = waitpid(child, &status, 0);
  if (collected == child) {
    EXPECT_TRUE(WIFSIGNALED(status));
  } else {
    EXPECT_EQ(collected, -1);
    EXPECT_EQ(errno, ECHILD) << "neither collected by the watcher nor ended";
  }
  watcher.Ask(5000);
  EXPECT_EQ(watcher.AnswerFd(), -1) << "a drive that stopped answering is not asked again";
}

// Waits until `pid` has ended, collected or not.
void WaitForItsEnd(pid_t pid) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < give_up) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    if (text.empty() || text.substr(text.rfind(')') + 2, 1) == "Z") return;
  }
  ADD_FAILURE() << pid << " did not end";
}

// An asker that is killed, with a question out or between questions, is collected and replaced,
// no sooner than a second after the last one started, and the replacement's figures follow the
// drive.
TEST(DriveWatcher, AKilledAskerIsCollectedAndReplacedOnceASecond) {
  PrivateMount disk("tmpfs", "size=8m");
  if (!disk.Error().empty()) GTEST_SKIP() << "no tmpfs to watch: " << disk.Error();
  DriveWatcher watcher;
  ASSERT_TRUE(watcher.Start(disk.Path(), 0));
  watcher.Ask(0);
  const WatchedDriveAnswer first = AnswerOf(watcher, 1);
  ASSERT_EQ(first.kind, Kind::Answered);

  // Killed between questions: the next question finds it gone.
  const pid_t killed = watcher.Child();
  ASSERT_EQ(kill(killed, SIGKILL), 0);
  WaitForItsEnd(killed);
  watcher.Ask(500);
  EXPECT_EQ(waitpid(killed, nullptr, WNOHANG), -1) << "the killed asker was not collected";
  EXPECT_EQ(watcher.AnswerFd(), -1) << "replaced within a second of its start";
  std::ofstream(disk.Path() + "/filler") << std::string(1 << 20, 'x');
  watcher.Ask(1000);
  const pid_t replacement = watcher.Child();
  EXPECT_GT(replacement, 0);
  EXPECT_NE(replacement, killed);
  const WatchedDriveAnswer filled = AnswerOf(watcher, 1001);
  ASSERT_EQ(filled.kind, Kind::Answered);
  EXPECT_EQ(FreeBytes(first) - FreeBytes(filled), 1u << 20);

  // Killed with a question out (stopped first, so that it cannot answer): the answer that
  // comes is the new asker's.
  const pid_t stopped = watcher.Child();
  ASSERT_EQ(kill(stopped, SIGSTOP), 0);
  watcher.Ask(2500);
  ASSERT_EQ(kill(stopped, SIGKILL), 0);
  const WatchedDriveAnswer again = AnswerOf(watcher, 2501);
  EXPECT_EQ(again.kind, Kind::None) << "the gone asker's place is taken, the question put again";
  EXPECT_EQ(waitpid(stopped, nullptr, WNOHANG), -1) << "the killed asker was not collected";
  EXPECT_NE(watcher.Child(), stopped);
  EXPECT_EQ(AnswerOf(watcher, 2502).kind, Kind::Answered);
}

TEST(DriveWatcher, TheAnswerEndsTheHostsWaitForInput) {
  PrivateMount disk("tmpfs", "size=8m");
  if (!disk.Error().empty()) GTEST_SKIP() << "no tmpfs to watch: " << disk.Error();
  PosixHost host(DriveTable{{disk.Path(), "", "", "/", "", ""}});
  ASSERT_TRUE(host.WatchDrive(0));
  EXPECT_FALSE(host.WatchDrive(1)) << "no path for drive A";
  host.AskWatchedDrive();
  const auto start = std::chrono::steady_clock::now();
  char buffer[1];
  // No keys are read (no room for them); a wait of 30 s that ends sooner ended for the answer.
  EXPECT_EQ(host.ReadInputUntil(buffer, 0, InputWait{.max_ms = 30000}), 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(host.TakeWatchedDriveAnswer().kind, Kind::Answered);
}

}  // namespace
}  // namespace murvex::testing
