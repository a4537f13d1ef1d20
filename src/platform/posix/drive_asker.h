// The one way a drive is asked: a child process looks at the file system holding a path, so that
// a mount that never answers (a dead network server) holds up the child, never the program. The
// one-shot question and the drive listing start a child for each look (LookAtDrives); the watch
// keeps one that answers each time it is asked (DriveAsker).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace murvex {

// What one look at a path's file system gave.
struct DriveLook {
  enum class Outcome {
    kAnswered,    // the figures below hold
    kRefused,     // the path or its file system said no: `error` is the errno
    kNoAnswer,    // nothing within the time
    kCouldNotAsk  // no socket or no child (descriptors or processes used up), or the child died:
                  // `error` says why
  };
  Outcome outcome = Outcome::kCouldNotAsk;
  int error = 0;
  dev_t device = 0;           // the file system's device, as stat gives it
  bool has_mount_id = false;  // the kernel told which mount holds the path
  uint64_t mount_id = 0;      // as /proc/self/mountinfo numbers its lines
  uint64_t block_size = 0;    // f_frsize
  uint64_t blocks = 0;
  uint64_t free_blocks = 0;
  uint64_t available_blocks = 0;
  uint64_t inodes = 0;
  uint64_t free_inodes = 0;
  std::string canonical_path;  // the path with its links resolved; empty when not known
};

// One child that answers questions about one path until it is ended. A question costs a message
// each way; the child holds no descriptor but its socket, so one stuck in a dead mount holds no
// terminal or pipe of whoever ran the program. The child shares the program's memory without
// being one of its threads: it costs no copy of the program, and the program can end while the
// child waits in the kernel.
class DriveAsker {
 public:
  DriveAsker() = default;
  DriveAsker(const DriveAsker&) = delete;
  DriveAsker& operator=(const DriveAsker&) = delete;
  DriveAsker(DriveAsker&& other) noexcept;
  DriveAsker& operator=(DriveAsker&& other) = delete;
  ~DriveAsker() { End(); }

  // Starts the child for `path`: 0, or the errno of what could not be had.
  int Start(const std::string& path);
  // Sends one question; false when the child is gone (its socket closed) or none runs.
  bool Ask();
  // Readable when an answer has come or the child has gone; -1 when no child runs.
  int Fd() const { return socket_; }
  enum class Reading { kNothingYet, kAnswer, kGone };
  // The answer to the question that is out, without waiting.
  Reading Read(DriveLook& look);
  // Ends the child and collects it; one left with a question out may be stuck in a dead mount's
  // kernel call: it is killed and collected once it has ended (see CollectExitedChildren).
  void End();
  pid_t Child() const { return child_; }

 private:
  int socket_ = -1;
  pid_t child_ = -1;
  void* region_ = nullptr;  // the child's stack and path; kept for good if the child may hang
  bool question_out_ = false;
};

// Looks at each of `paths` once, each in a child of its own, all at the same time, and gives up
// on those that have not answered within `timeout_ms` of the start: the whole costs at most one
// timeout, however many drives hang. A path asked twice is looked at once. An empty path is
// kRefused with ENOENT. Each child holds nothing but the path it looks at, leaves its answer in
// the memory it shares with the program and ends; every child that answered has been collected
// on return.
std::vector<DriveLook> LookAtDrives(const std::vector<std::string>& paths, int timeout_ms);

// The children that were given up on and may still end: a descriptor for each that becomes
// readable when it has ended (for the caller's waits), and their collection once they have.
std::vector<int> ExitingChildDescriptors();
void CollectExitedChildren();

}  // namespace murvex
