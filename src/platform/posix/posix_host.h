// The host on a POSIX system: the local clock, standard input and output, statvfs, the terminal.
#pragma once

#include <unistd.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/drives/drive_table.h"
#include "platform/posix/drive_watcher.h"
#include "platform/posix/free_space.h"
#include "platform/posix/tmux_command.h"
#include "platform/seams/host.h"
#include "platform/streams/standard_streams.h"

namespace murvex {

inline constexpr int64_t kNsPerSecond = 1000000000;

// How long ReadInputUntil sleeps for `wait`, in nanoseconds, when the wall clock stands
// `ns_into_second` past its last whole second; -1: until something arrives. Exactly to the turn of
// the second, so that the clock line shows the new second within the kernel's timer slack.
int64_t InputWaitNs(const InputWait& wait, int64_t ns_into_second);

class PosixHost final : public Host {
 public:
  // The terminal's bytes go to `output_fd`: standard output, or standard error when standard
  // output carries the snapshot.
  explicit PosixHost(DriveTable drives, int output_fd = STDOUT_FILENO)
      : PosixHost(std::move(drives), output_fd, StandardStreamWasClosed(output_fd)) {}
  // `output_was_closed`: `output_fd` was closed as the program started, so nothing written to it
  // reaches anyone.
  PosixHost(DriveTable drives, int output_fd, bool output_was_closed);

  WallClock ReadWallClock() override;
  uint64_t MonotonicMs() override;
  DiskAnswer QueryFreeSpace(uint8_t drive) override;
  DriveDetails QueryDriveDetails(uint8_t drive) override;
  bool WatchDrive(uint8_t drive) override;
  void AskWatchedDrive() override;
  WatchedDriveAnswer TakeWatchedDriveAnswer() override;
  size_t ReadInput(char* buffer, size_t capacity, int wait_ms) override;
  size_t ReadInputUntil(char* buffer, size_t capacity, const InputWait& wait) override;
  bool InputEnded() override { return input_ended_; }
  bool InputIsTerminal() override { return input_is_terminal_; }
  bool InputIsTheOutputsTerminal() override;
  void WriteOutput(std::string_view bytes) override;
  std::string OutputFailure() override { return output_failure_; }
  bool OutputIsTerminal() override { return output_is_terminal_; }
  bool OutputAddsCarriageReturns() override;
  bool ColorAllowed() override;
  void WriteError(std::string_view line) override;
  bool TerminalSize(int& columns, int& rows) override;
  bool TerminalPixelSize(int& width, int& height) override;
  bool InTerminalForeground() override;
  bool TakeTerminalResized() override;
  void SetTerminalRestore(std::string_view bytes) override;
  std::string Environment(const char* name) override;
  std::string OneCellCharacter(char32_t character) override;
  bool AskTmux(const std::vector<std::string>& arguments, std::string& answer) override;
  int StartTmuxWatch(const std::vector<std::string>& arguments) override;
  bool TakeTmuxNotices(std::string& notices) override { return tmux_watch_.Take(notices); }
  void StopTmuxWatch() override { tmux_watch_.Stop(); }

  const DriveTable& Drives() {
    FindOtherDrives(drives_);
    return drives_;
  }
  // For each drive that was asked and rejected, a line of why: "A: /path: No such file or
  // directory" (the current drive is "current").
  std::vector<std::string> RejectionReasons() const;
  // A drive could not even be asked (no descriptor or process to spare): a failure of the
  // platform, not the drive's answer.
  bool CouldNotAskADrive() const;
  // Output was dropped because another job had the terminal's foreground.
  bool DroppedForAnotherJob() const { return dropped_for_another_job_; }
  // `text` written to the terminal as it is, foreground or not (the plain report of a run that
  // drew nothing).
  void WritePlain(std::string_view text);

 private:
  DriveTable drives_;
  // Each drive's first answer, which every later question about it gets: a drive that gave no
  // answer in time is rejected at once when asked again.
  std::array<std::optional<DiskAnswer>, 6> answered_{};
  std::array<FreeSpaceFailure, 6> failures_{};
  DriveWatcher watcher_;  // --watch
  int output_fd_;
  bool output_is_terminal_;
  bool input_is_terminal_;
  bool output_was_closed_;
  std::string output_failure_;
  bool input_ended_ = false;
  TmuxWatch tmux_watch_;
  bool dropped_for_another_job_ = false;
  // The terminal's foreground process group, as asked at the first question since the program
  // last waited for input or was stopped: a batch of writes asks once. The terminal changes
  // hands while the program waits or is stopped (a shell's fg and bg continue it, which ends a
  // wait); a job brought to the foreground mid-batch draws from the next one.
  pid_t TerminalGroupThisBatch();
  bool terminal_group_known_ = false;
  pid_t terminal_group_ = -1;
  int terminal_group_stops_ = 0;  // TerminalStops() when it was asked
  pid_t own_group_ = getpgrp();   // fixed once the program runs
};

}  // namespace murvex
