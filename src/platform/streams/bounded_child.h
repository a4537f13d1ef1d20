// Work that may touch a file system which never answers (a hung network mount), done in a child
// process so that only the child waits in the kernel, and given up after a time.
#pragma once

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

}  // namespace murvex
