/*
 * Runs work in a forked child and reads its answer from a pipe until a deadline on the monotonic
 * clock. AskInAChild wraps its work for AskInAChildInParts, which forks through StartAskingChild,
 * reads until the pipe closes, and then collects the child or, when time is up, abandons it. The
 * closing of the pipe marks the end of the answer, and the exit status says whether that answer
 * counts.
 */
#include "platform/streams/bounded_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/streams/standard_streams.h"

namespace murvex {

namespace {

// Waits until `fd` can be read or `deadline_ms` has come; false for the deadline or an error.
bool ReadableBefore(int fd, int64_t deadline_ms) {
  while (true) {
    // Worked out anew on each turn, so that signals do not lengthen the wait: with a deadline of
    // 5000 and an interruption at 4200, the next poll waits at most 800 ms.
    const int64_t left_ms = deadline_ms - MonotonicNowMs();
    if (left_ms <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left_ms));
    if (polled < 0 && errno == EINTR) continue;
    // A closed write end also wakes poll, so the caller's read then returns 0 and finds the end.
    return polled > 0;
  }
}

}  // namespace

int LetGoOfDescriptorsBut(int answer_fd) {
  // The copy is numbered 3 or higher, so that the loop below cannot put /dev/null over the pipe,
  // even where `answer_fd` is itself one of 0 to 2.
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
  // Only after the move to 3: this closes the original write end and the earlier copy too.
  close_range(4, ~0U, 0);
  return answer;
}

int64_t MonotonicNowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // 12 s and 345678901 ns give 12345.
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool ReadExactlyBefore(int fd, char* out, size_t size, int64_t deadline_ms) {
  size_t got = 0;
  while (got < size) {
    if (!ReadableBefore(fd, deadline_ms)) return false;
    const ssize_t count = read(fd, out + got, size - got);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    got += static_cast<size_t>(count);
  }
  return true;
}

bool ReadToEndBefore(int fd, std::string& out, int64_t deadline_ms) {
  char buffer[4096];
  while (true) {
    if (!ReadableBefore(fd, deadline_ms)) return false;
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) return true;
    out.append(buffer, static_cast<size_t>(count));
  }
}

AskingChild StartAskingChild(const std::function<bool(int answer_fd)>& work,
                             bool let_go_of_descriptors) {
  AskingChild asking;
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    asking.error = errno;
    return asking;
  }
  // A full fork: a thread or vfork would keep this process waiting with the child.
  const pid_t child = fork();
  if (child == 0) {
    // Letting go closes the read end with the rest.
    if (!let_go_of_descriptors) close(pipe_fds[0]);
    const int answer_fd = let_go_of_descriptors ? LetGoOfDescriptorsBut(pipe_fds[1]) : pipe_fds[1];
    if (answer_fd < 0) _exit(1);
    // _exit runs no exit handlers and flushes no stdio buffers, which are copies of the parent's
    // and would otherwise be written twice.
    _exit(work(answer_fd) ? 0 : 1);
  }
  // Kept before close, which may change errno.
  const int saved = errno;
  // While the parent held a write end too, its reads would never see the pipe close.
  close(pipe_fds[1]);
  if (child < 0) {
    close(pipe_fds[0]);
    asking.error = saved;
    return asking;
  }
  asking.pid = child;
  asking.answer_fd = pipe_fds[0];
  return asking;
}

void AbandonChild(pid_t child) {
  kill(child, SIGKILL);
  waitpid(child, nullptr, WNOHANG);
}

ChildAnswer AskInAChild(const std::function<std::string()>& work, int timeout_ms,
                        bool let_go_of_descriptors) {
  return AskInAChildInParts(
      [&](int answer_fd) {
        std::string why;
        // A failed write makes the child exit with 1, so the parent reports kFailed; `why` is lost
        // with the child.
        return WriteFully(answer_fd, work(), why);
      },
      timeout_ms, let_go_of_descriptors);
}

ChildAnswer AskInAChildInParts(const std::function<bool(int answer_fd)>& work, int timeout_ms,
                               bool let_go_of_descriptors) {
  ChildAnswer answer;
  const int64_t deadline_ms = MonotonicNowMs() + timeout_ms;
  const AskingChild child = StartAskingChild(work, let_go_of_descriptors);
  if (child.pid < 0) {
    answer.error = child.error;
    return answer;
  }
  std::string bytes;
  const bool ended = ReadToEndBefore(child.answer_fd, bytes, deadline_ms);
  close(child.answer_fd);
  if (!ended) {
    AbandonChild(child.pid);
    answer.outcome = ChildAnswer::Outcome::kTimedOut;
    answer.bytes = std::move(bytes);
    return answer;
  }
  // The pipe closed: the child is in its exit, which takes no file system's time.
  int status = 0;
  while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // Killed half way: no answer, but at once.
    answer.outcome = ChildAnswer::Outcome::kFailed;
    answer.error = EIO;
    return answer;
  }
  answer.outcome = ChildAnswer::Outcome::kAnswered;
  answer.bytes = std::move(bytes);
  return answer;
}

}  // namespace murvex
