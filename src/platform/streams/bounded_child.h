// Work that may touch a file system which never answers (a hung network mount), done in a child
// process so that only the child waits in the kernel, and given up after a time.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace murvex {

struct ChildAnswer {
  enum class Outcome {
    // `bytes` is what the work returned.
    kAnswered,
    // No whole answer in time (`bytes` has what came): the child was killed and is left to the
    // kernel.
    kTimedOut,
    // No pipe or no child (descriptors or processes used up), or the child died: `error`.
    kFailed
  };
  Outcome outcome = Outcome::kFailed;
  std::string bytes;
  int error = 0;  // errno, for kFailed
};

// Runs `work` in a forked child and returns its result, or kTimedOut when the whole result has
// not come within `timeout_ms`. The child gets copies of every descriptor, so that it can write
// where the caller could; with `let_go_of_descriptors` it keeps none of them (0 to 2 become
// /dev/null), so that a child stuck in a dead mount holds no pipe of whoever ran the program. An
// answered child is collected before this returns.
ChildAnswer AskInAChild(const std::function<std::string()>& work, int timeout_ms,
                        bool let_go_of_descriptors);
// The same for work that sends its answer in parts as it goes, writing them to `answer_fd`, so
// that what came before a hang is kept; false from `work` counts as the child failing.
ChildAnswer AskInAChildInParts(const std::function<bool(int answer_fd)>& work, int timeout_ms,
                               bool let_go_of_descriptors);

// The pieces the above are made of, for a caller that reads a fixed-size answer and collects the
// child its own way (the chart's free-space service does not wait for the child's exit).
struct AskingChild {
  pid_t pid = -1;
  int answer_fd = -1;  // the read end of the answer's pipe, close-on-exec; the caller closes it
  int error = 0;       // errno when no pipe or no child could be had (pid is then -1)
};
// Forks a child that runs `work` on the write end of a pipe and exits 0 when it returns true.
AskingChild StartAskingChild(const std::function<bool(int answer_fd)>& work,
                             bool let_go_of_descriptors);
// In a child: only `answer_fd` stays open, as descriptor 3, and 0 to 2 become /dev/null, so that
// a child stuck in a dead mount holds no terminal or pipe of whoever ran the program. Returns 3,
// or -1 when it could not be moved there.
int LetGoOfDescriptorsBut(int answer_fd);
// Now on the clock the deadlines below are set on.
int64_t MonotonicNowMs();
// Exactly `size` bytes from `fd` before `deadline_ms`; false when time is up or the pipe closes.
bool ReadExactlyBefore(int fd, char* out, size_t size, int64_t deadline_ms);
// Everything until the pipe closes, if it closes before `deadline_ms` (what came is kept).
bool ReadToEndBefore(int fd, std::string& out, int64_t deadline_ms);
// For a child that did not answer in time: it may be stuck in the kernel, where even SIGKILL
// waits, so it is killed and collected only if it has already ended; whoever adopts it later
// collects it.
void AbandonChild(pid_t child);

}  // namespace murvex
