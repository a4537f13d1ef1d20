// --watch: one child that stays for the whole run and answers the free space of one path each
// time it is asked, so that a question a second costs a message each way rather than a new process.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/posix/drive_asker.h"
#include "platform/seams/host.h"

namespace murvex {

// How soon after one asker started another may take its place.
inline constexpr uint64_t kAskerReplacementMs = 1000;

class DriveWatcher {
 public:
  // Starts the child for `path` at `now_ms` (the clock of Ask and Take). False when it cannot
  // (no path, no process to be had).
  bool Start(const std::string& path, uint64_t now_ms = 0);
  // Sends one question, unless one is out or the watch has ended. An asker that has gone (killed,
  // its socket closed) is replaced first, at most once a second. `now_ms`: a monotonic clock.
  void Ask(uint64_t now_ms);
  // The answer, once it has come; NotAnswering once `timeout_ms` have passed since the question
  // without one, or when the asker that replaced a gone one has gone too before it answered. The
  // first answer fixes the file system the path lies on: a later answer from another file system,
  // or a path that is gone, is Removed. After NotAnswering or Removed the child is gone and nothing
  // more comes.
  WatchedDriveAnswer Take(uint64_t now_ms, int timeout_ms);
  // Readable when the answer to the question that is out has come, or the asker has gone; -1
  // when no question is out.
  int AnswerFd() const { return asked_ ? asker_.Fd() : -1; }
  pid_t Child() const { return asker_.Child(); }

 private:
  // The asker is gone: false when it was itself a replacement that never answered, else a new
  // one is to take its place (now, or at the Ask a second after the last start).
  bool LetGo();

  std::string path_;
  DriveAsker asker_;
  bool ended_ = false;        // NotAnswering or Removed was given
  bool asked_ = false;        // a question is out
  bool replacement_ = false;  // the asker took a gone one's place and has not answered yet
  bool replacing_ = false;    // the asker is gone and its replacement not yet started
  uint64_t asked_at_ms_ = 0;
  uint64_t started_at_ms_ = 0;
  bool device_known_ = false;
  dev_t device_ = 0;
};

}  // namespace murvex
