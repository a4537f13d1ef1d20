#include "platform/posix/free_space.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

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

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Reads exactly `size` bytes before `deadline_ms`; false when the time is up or the pipe closes.
bool ReadBefore(int fd, char* out, size_t size, int64_t deadline_ms) {
  size_t got = 0;
  while (got < size) {
    int64_t left_ms = deadline_ms - NowMs();
    if (left_ms <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    int polled = poll(&ready, 1, static_cast<int>(left_ms));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    ssize_t count = read(fd, out + got, size - got);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    got += static_cast<size_t>(count);
  }
  return true;
}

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
    kill(child, SIGKILL);
    waitpid(child, nullptr, WNOHANG);
    return;
  }
  CollectExitedChildren();
  if (waitpid(child, nullptr, WNOHANG) != 0) return;
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  if (pidfd >= 0) fcntl(pidfd, F_SETFD, FD_CLOEXEC);
  ExitingChildren().push_back(ExitingChild{child, pidfd});
}

// In the child: nothing of the caller's stays open but the pipe for the answer, which becomes
// descriptor 3. A child that hangs in a dead mount then holds no terminal or pipe of whoever ran
// the program, so `x=$(murvex ...)` returns when the program does.
int LetGoOfTheCallersDescriptors(int answer_fd) {
  int answer = fcntl(answer_fd, F_DUPFD, 3);
  if (answer < 0) return -1;
  const int null_fd = open("/dev/null", O_RDWR);
  for (int fd = 0; fd <= 2; ++fd) {
    if (null_fd >= 0) {
      dup2(null_fd, fd);
    } else {
      close(fd);
    }
  }
  if (answer != 3) {
    if (dup2(answer, 3) < 0) return -1;
    answer = 3;
  }
  close_range(4, ~0U, 0);
  return answer;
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
  const int64_t deadline_ms = NowMs() + timeout_ms;
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    why = {FreeSpaceFailure::Kind::kCouldNotAsk, errno};
    return kRejected;
  }
  // statvfs runs in a child so that a mount that never answers holds up the child, not us. A full
  // fork, never vfork or a thread: either would keep us, and the caller's descriptors, waiting.
  pid_t child = fork();
  if (child == 0) {
    const int answer_fd = LetGoOfTheCallersDescriptors(pipe_fds[1]);
    if (answer_fd < 0) _exit(1);
    struct statvfs status {};
    Figures figures{};
    if (statvfs(path.c_str(), &status) == 0) {
      figures = Figures{0, status.f_frsize, status.f_blocks, status.f_bavail};
    } else {
      figures.error = static_cast<uint64_t>(errno);
    }
    ssize_t written = write(answer_fd, &figures, sizeof figures);
    _exit(written == static_cast<ssize_t>(sizeof figures) ? 0 : 1);
  }
  const int fork_error = errno;
  close(pipe_fds[1]);
  if (child < 0) {
    close(pipe_fds[0]);
    why = {FreeSpaceFailure::Kind::kCouldNotAsk, fork_error};
    return kRejected;
  }
  Figures figures{};
  bool answered =
      ReadBefore(pipe_fds[0], reinterpret_cast<char*>(&figures), sizeof figures, deadline_ms);
  const bool late = !answered && NowMs() >= deadline_ms;
  close(pipe_fds[0]);
  EndChild(child, answered);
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
