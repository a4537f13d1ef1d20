#include "platform/posix/free_space.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/streams/bounded_child.h"

namespace murvex {

namespace {

constexpr DiskAnswer kRejected{.SectorsPerCluster = kRejectedDrive};

// What the child sends back.
struct Figures {
  uint64_t error;  // statvfs's errno; 0 when it answered
  uint64_t block_size;
  uint64_t blocks;
  uint64_t available_blocks;
};

// Children that answered and were exiting when we looked, each with a pidfd that the key waits
// watch, so that each is collected as soon as it has ended. Waiting for the exit right away
// would add the child's teardown (and our wake-up after it) to every run.
struct ExitingChild {
  pid_t pid;
  int pidfd;  // -1 when none could be had: collected at the next look
};
std::vector<ExitingChild>& ExitingChildren() {
  static std::vector<ExitingChild> children;
  return children;
}

// A child that answered is about to exit: it is collected if it has, and later if not. One that
// did not answer may hang in a dead mount's kernel call: it gets SIGKILL and is left to end when
// the kernel lets it go, to be collected as the program ends.
void EndChild(pid_t child, bool answered) {
  if (!answered) {
    AbandonChild(child);
    return;
  }
  CollectExitedChildren();
  if (waitpid(child, nullptr, WNOHANG) != 0) return;
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  if (pidfd >= 0) fcntl(pidfd, F_SETFD, FD_CLOEXEC);
  ExitingChildren().push_back(ExitingChild{child, pidfd});
}

}  // namespace

std::vector<int> ExitingChildDescriptors() {
  std::vector<int> fds;
  for (const ExitingChild& child : ExitingChildren()) {
    if (child.pidfd >= 0) fds.push_back(child.pidfd);
  }
  return fds;
}

void CollectExitedChildren() {
  std::erase_if(ExitingChildren(), [](const ExitingChild& child) {
    if (waitpid(child.pid, nullptr, WNOHANG) == 0) return false;
    if (child.pidfd >= 0) close(child.pidfd);
    return true;
  });
}

DiskAnswer QueryFreeSpaceAt(const std::string& path, int timeout_ms, bool* timed_out,
                            FreeSpaceFailure* failure) {
  FreeSpaceFailure ignored;
  FreeSpaceFailure& why = failure != nullptr ? *failure : ignored;
  why = FreeSpaceFailure{};
  if (timed_out != nullptr) *timed_out = false;
  if (path.empty()) return kRejected;
  const int64_t deadline_ms = MonotonicNowMs() + timeout_ms;
  // statvfs runs in a child so that a mount that never answers holds up the child, not us. The
  // child keeps none of our descriptors but the answer's pipe, so that one hung in a dead mount
  // holds no terminal or pipe of whoever ran the program: `x=$(murvex ...)` returns when we do.
  const AskingChild child = StartAskingChild(
      [&path](int answer_fd) {
        struct statvfs status {};
        Figures figures{};
        if (statvfs(path.c_str(), &status) == 0) {
          figures = Figures{0, status.f_frsize, status.f_blocks, status.f_bavail};
        } else {
          figures.error = static_cast<uint64_t>(errno);
        }
        return write(answer_fd, &figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
      },
      /*let_go_of_descriptors=*/true);
  if (child.pid < 0) {
    why = {FreeSpaceFailure::Kind::kCouldNotAsk, child.error};
    return kRejected;
  }
  Figures figures{};
  const bool answered = ReadExactlyBefore(child.answer_fd, reinterpret_cast<char*>(&figures),
                                          sizeof figures, deadline_ms);
  const bool late = !answered && MonotonicNowMs() >= deadline_ms;
  close(child.answer_fd);
  EndChild(child.pid, answered);
  if (timed_out != nullptr) *timed_out = late;
  if (!answered) {
    why = {late ? FreeSpaceFailure::Kind::kNoAnswer : FreeSpaceFailure::Kind::kCouldNotAsk,
           late ? 0 : EIO};
    return kRejected;
  }
  if (figures.error != 0) {
    why = {FreeSpaceFailure::Kind::kRefused, static_cast<int>(figures.error)};
    return kRejected;
  }
  // A file system that reports more blocks available than it has (seen on FUSE and network
  // mounts) is taken as all of it free: the chart shows no share above the whole.
  return DiskAnswer{.SectorsPerCluster = 1,
                    .FreeClusters = std::min(figures.available_blocks, figures.blocks),
                    .BytesPerSector = figures.block_size,
                    .TotalClusters = figures.blocks};
}

}  // namespace murvex
