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
#include "platform/seams/host.h"
#include "platform/streams/standard_streams.h"

namespace murvex {

inline constexpr int64_t kNsPerSecond = 1000000000;
// How long output to a pipe that takes nothing is kept before it is dropped.
inline constexpr uint64_t kOutputTimeoutMs = 2000;
// The most output kept for a pipe that has not taken it: far more than the report.
inline constexpr size_t kLongestPendingOutput = 1 << 20;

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
  uint64_t MonotonicMs() const override;
  DiskAnswer QueryFreeSpace(uint8_t drive) override;
  DriveDetails QueryDriveDetails(uint8_t drive) override;
  std::vector<DriveDetails> QueryMountDetails(
      const std::vector<std::string>& mount_points) override;
  std::string DrivePath(uint8_t drive) override;
  bool WatchDrive(uint8_t drive) override;
  void AskWatchedDrive() override;
  WatchedDriveAnswer TakeWatchedDriveAnswer() override;
  size_t ReadInput(char* buffer, size_t capacity, int wait_ms) override;
  size_t ReadInputUntil(char* buffer, size_t capacity, const InputWait& wait) override;
  bool InputEnded() const override { return input_ended_; }
  bool InputIsTerminal() const override { return input_is_terminal_; }
  bool InputIsTheOutputsTerminal() const override;
  void WriteOutput(std::string_view bytes) override;
  // Output a pipe has not taken yet is waited for, within kOutputTimeoutMs from when it stopped
  // taking, then dropped as a failure: the pipe's last chance, asked for as the run ends.
  std::string OutputFailure() const override;
  bool OutputIsTerminal() const override { return output_is_terminal_; }
  bool OutputAddsCarriageReturns() const override;
  void WriteError(std::string_view line) override;
  bool TerminalSize(int& columns, int& rows) const override;
  bool TerminalPixelSize(int& width, int& height) const override;
  bool InTerminalForeground() const override;
  bool TakeTerminalResized() override;
  void SetTerminalRestore(std::string_view bytes) override;
  std::string Environment(const char* name) const override;
  std::string OneCellCharacter(char32_t character) const override;

  const DriveTable& Drives() {
    FindOtherDrives(drives_);
    return drives_;
  }
  // For each drive that the chart asked for and could not take, a line of why: "A: /path: No
  // such file or directory", "B: no drive mapped; --drive=B:PATH maps one", "A: /proc: a file
  // system of zero capacity" (the current drive is "current").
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
  // Asks `others` and every drive not yet asked, side by side under one timeout, so that paths
  // that hang cost it once together; keeps the drives' answers, gives those of `others`.
  std::vector<DriveDetails> AskWithTheDrivesNotAsked(const std::vector<std::string>& others);
  DriveTable drives_;
  // Each drive's first look, which every later question about it gets: a drive that gave no
  // answer in time is rejected at once when asked again.
  std::array<std::optional<DriveLook>, 6> looks_{};
  std::array<std::optional<DriveDetails>, 6> details_{};  // the listing's
  std::array<bool, 256> asked_{};                         // the drive numbers the chart asked for
  DriveWatcher watcher_;                                  // --watch
  int output_fd_;
  bool output_is_terminal_;
  bool input_is_terminal_;
  bool output_was_closed_;
  mutable std::string output_failure_;
  bool input_ended_ = false;
  bool dropped_for_another_job_ = false;
  // Output a pipe or file has not taken yet, and since when it has taken nothing (0: it takes).
  // Mutable: the last look at the failure gives the pipe its last chance.
  mutable std::string pending_output_;
  mutable uint64_t stuck_since_ms_ = 0;
  bool waited_in_a_window_ = false;  // a wait for keys watched a window's events
  // Writes what the pipe takes, waiting at most `wait_ms` for it; false while some is left.
  bool FlushPendingOutput(int wait_ms) const;
  // The terminal's foreground process group, as asked at the first question since the program
  // last waited for input or was stopped: a batch of writes asks once. The terminal changes
  // hands while the program waits or is stopped (a shell's fg and bg continue it, which ends a
  // wait); a job brought to the foreground mid-batch draws from the next one.
  pid_t TerminalGroupThisBatch() const;
  mutable bool terminal_group_known_ = false;
  mutable pid_t terminal_group_ = -1;
  mutable int terminal_group_stops_ = 0;  // TerminalStops() when it was asked
  pid_t own_group_ = getpgrp();           // fixed once the program runs
};

}  // namespace murvex
