// The snapshot's work on the file system (a look at its path, the check that it can be replaced
// whole, each write) done by one child process that stays, so that a watch that rewrites its
// picture every second costs a message each way rather than a new process, and a --snapshot run
// that looks at its path at the start writes it at the end through the same child.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/streams/bounded_child.h"

namespace murvex {

// A piece of work the child does: a function of the program, which the child is a copy of, so
// that its address means the same there. What it returns is the answer.
using WriterWork = std::string (*)(const std::string& path, std::string_view bytes);

class SnapshotWriter {
 public:
  // `in_the_child` runs once in each new child before any work (its signal handling).
  explicit SnapshotWriter(void (*in_the_child)()) : in_the_child_(in_the_child) {}
  SnapshotWriter(const SnapshotWriter&) = delete;
  SnapshotWriter& operator=(const SnapshotWriter&) = delete;
  ~SnapshotWriter() { End(); }

  // `work` done in the child on `path` and `bytes`, the child started first if there is none.
  // kTimedOut when the whole answer has not come within `timeout_ms`: that child is given up
  // (killed, left to the kernel) and the next Ask starts another. kFailed when no child or socket
  // could be had, or the child died.
  ChildAnswer Ask(WriterWork work, const std::string& path, std::string_view bytes, int timeout_ms);
  // From now on the child holds none of the program's descriptors (0 to 2 are /dev/null), so that
  // one stuck in a dead mount holds no terminal or pipe of whoever ran the program. A child
  // started later holds none either.
  ChildAnswer LetGoOfDescriptors(int timeout_ms);
  // Ends the child: an idle one sees its socket close and exits, and is collected.
  void End();

  pid_t Child() const { return child_; }

 private:
  bool Start();
  void GiveUp();

  void (*in_the_child_)();
  int socket_ = -1;
  pid_t child_ = -1;
  pid_t owner_ = -1;  // the process that started the child: a forked copy of this one did not
  bool let_go_ = false;
};

}  // namespace murvex
