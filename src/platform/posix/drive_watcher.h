// --watch: one child that stays for the whole run and answers the free space of one path each
// time it is asked, so that a question a second costs a message each way rather than a new process.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/seams/host.h"

namespace murvex {

class DriveWatcher {
 public:
  DriveWatcher() = default;
  DriveWatcher(const DriveWatcher&) = delete;
  DriveWatcher& operator=(const DriveWatcher&) = delete;
  // Ends the child: it sees its question socket close and exits; one that hangs in a dead mount
  // is killed.
  ~DriveWatcher();

  // Starts the child for `path`. False when it cannot (no path, no process to be had).
  bool Start(const std::string& path);
  // Sends one question, unless one is out or the watch has ended. `now_ms`: a monotonic clock.
  void Ask(uint64_t now_ms);
  // The answer, once it has come; NotAnswering once `timeout_ms` have passed since the question
  // without one. The first answer fixes the file system the path lies on: a later answer from
  // another file system, or a path that is gone, is Removed. After NotAnswering or Removed the
  // child is gone and nothing more comes.
  WatchedDriveAnswer Take(uint64_t now_ms, int timeout_ms);
  // Readable when the answer to the question that is out has come; -1 when none is out.
  int AnswerFd() const { return asked_ ? socket_ : -1; }
  pid_t Child() const { return child_; }

 private:
  void End(bool hung);

  int socket_ = -1;
  pid_t child_ = -1;
  bool asked_ = false;
  uint64_t asked_at_ms_ = 0;
  bool device_known_ = false;
  uint64_t device_ = 0;
};

}  // namespace murvex
