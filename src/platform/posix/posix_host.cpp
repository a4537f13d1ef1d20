#include "platform/posix/posix_host.h"
#include "platform/posix/drive_details.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/characters/printable.h"
#include "platform/posix/free_space.h"
#include "platform/posix/terminal_session.h"
#include "platform/posix/user_locale.h"
#include "platform/posix/wake_pipe.h"

namespace murvex {

int64_t InputWaitNs(const InputWait& wait, int64_t ns_into_second) {
  int64_t wait_ns = -1;
  if (wait.until_next_second) wait_ns = kNsPerSecond - ns_into_second;
  if (wait.max_ms >= 0) {
    const int64_t max_ns = int64_t{wait.max_ms} * 1000000;
    if (wait_ns < 0 || max_ns < wait_ns) wait_ns = max_ns;
  }
  return wait_ns;
}

PosixHost::PosixHost(DriveTable drives, int output_fd, bool output_was_closed)
    : drives_(std::move(drives)),
      output_fd_(output_fd),
      output_is_terminal_(isatty(output_fd) != 0),
      input_is_terminal_(isatty(STDIN_FILENO) != 0),
      output_was_closed_(output_was_closed) {}

WallClock PosixHost::ReadWallClock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return WallClock{.Year = static_cast<uint16_t>(local.tm_year + 1900),
                   .Month = static_cast<uint16_t>(local.tm_mon + 1),
                   .Day = static_cast<uint16_t>(local.tm_mday),
                   .DayOfWeek = static_cast<uint16_t>(local.tm_wday),
                   .Hour = static_cast<uint16_t>(local.tm_hour),
                   .Minute = static_cast<uint16_t>(local.tm_min),
                   // A leap second reads as the 59th, as DOS never showed a 60th.
                   .Second = static_cast<uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
                   .Hundredths = static_cast<uint16_t>(now.tv_nsec / 10000000)};
}

uint64_t PosixHost::MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

DiskAnswer PosixHost::QueryFreeSpace(uint8_t drive) {
  if (drive == 4 || drive == 5) FindOtherDrives(drives_);
  if (drive >= drives_.paths.size()) {
    return DiskAnswer{.SectorsPerCluster = kRejectedDrive};
  }
  // The program asks for a drive's size and then for its free space: both come from one statvfs,
  // so one child asks per drive and run, and the figures come from one moment.
  if (answered_[drive]) return *answered_[drive];
  DiskAnswer answer =
      QueryFreeSpaceAt(drives_.paths[drive], kFreeSpaceTimeoutMs, nullptr, &failures_[drive]);
  answered_[drive] = answer;
  return answer;
}

std::vector<std::string> PosixHost::RejectionReasons() const {
  std::vector<std::string> reasons;
  for (size_t drive = 0; drive < failures_.size(); ++drive) {
    const FreeSpaceFailure& failure = failures_[drive];
    if (failure.kind == FreeSpaceFailure::Kind::kNone) continue;
    std::string why;
    switch (failure.kind) {
      case FreeSpaceFailure::Kind::kRefused:
        why = std::strerror(failure.error);
        break;
      case FreeSpaceFailure::Kind::kNoAnswer:
        why = "no answer within " + std::to_string(kFreeSpaceTimeoutMs / 1000) + " s";
        break;
      default:
        why = std::string("cannot ask: ") + std::strerror(failure.error);
        break;
    }
    const std::string name = drive == 0 ? std::string("current")
                                        : std::string(1, static_cast<char>('A' + drive - 1)) + ":";
    reasons.push_back(name + " " + Printable(drives_.paths[drive]) + ": " + why);
  }
  return reasons;
}

void PosixHost::WritePlain(std::string_view text) {
  if (!output_was_closed_ && output_failure_.empty())
    output_failure_ = WriteFully(output_fd_, text);
}

bool PosixHost::CouldNotAskADrive() const {
  for (const FreeSpaceFailure& failure : failures_) {
    if (failure.kind == FreeSpaceFailure::Kind::kCouldNotAsk) return true;
  }
  return false;
}

DriveDetails PosixHost::QueryDriveDetails(uint8_t drive) {
  if (drive == 4 || drive == 5) FindOtherDrives(drives_);
  if (drive >= drives_.paths.size()) {
    DriveDetails rejected;
    rejected.answer.SectorsPerCluster = kRejectedDrive;
    return rejected;
  }
  return QueryDriveDetailsAt(drives_.paths[drive], kFreeSpaceTimeoutMs);
}

bool PosixHost::WatchDrive(uint8_t drive) {
  if (drive == 4 || drive == 5) FindOtherDrives(drives_);
  return drive < drives_.paths.size() && watcher_.Start(drives_.paths[drive]);
}

void PosixHost::AskWatchedDrive() { watcher_.Ask(MonotonicMs()); }

WatchedDriveAnswer PosixHost::TakeWatchedDriveAnswer() {
  return watcher_.Take(MonotonicMs(), kFreeSpaceTimeoutMs);
}

size_t PosixHost::ReadInput(char* buffer, size_t capacity, int wait_ms) {
  return ReadInputUntil(buffer, capacity, InputWait{.max_ms = wait_ms});
}

size_t PosixHost::ReadInputUntil(char* buffer, size_t capacity, const InputWait& wait) {
  // A job in the background gets no keys: its terminal counts as an input that has ended, so a
  // key wait ends at once instead of stopping the job.
  if (!input_ended_ && !TerminalKeysForUs()) input_ended_ = true;
  terminal_group_known_ = false;  // the writes after the wait are another batch
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t wait_ns = InputWaitNs(wait, now.tv_nsec);
  const timespec timeout{.tv_sec = wait_ns / kNsPerSecond, .tv_nsec = wait_ns % kNsPerSecond};
  // Standard input, once it has ended, wakes nobody: a window may still be waiting for its keys.
  const bool read_input = !input_ended_ && capacity > 0;
  // The watched drive's answer wakes the same wait as keys and the clock, and the free-space
  // children that are still exiting end it too, to be collected at once.
  CollectExitedChildren();
  std::vector<pollfd> ready = {{read_input ? STDIN_FILENO : -1, POLLIN, 0},
                               {wait.view_fd, POLLIN, 0},
                               {WakeFd(), POLLIN, 0},
                               {watcher_.AnswerFd(), POLLIN, 0}};
  for (const int child : ExitingChildDescriptors()) ready.push_back({child, POLLIN, 0});
  int polled = ppoll(ready.data(), ready.size(), wait_ns < 0 ? nullptr : &timeout, nullptr);
  if (ready.size() > 4) CollectExitedChildren();
  if (polled <= 0) return 0;  // nothing yet, or a signal cut the wait short
  if (ready[2].revents != 0) DrainWake();
  if (!read_input || ready[0].revents == 0) return 0;
  if (ready[0].revents & POLLNVAL) {
    input_ended_ = true;  // no standard input at all
    return 0;
  }
  ssize_t count = read(STDIN_FILENO, buffer, capacity);
  if (count > 0) return static_cast<size_t>(count);
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
  // The end of a file or pipe, or a terminal that went away.
  input_ended_ = true;
  return 0;
}

void PosixHost::WriteOutput(std::string_view bytes) {
  if (bytes.empty() || !output_failure_.empty()) return;
  if (output_was_closed_) {
    output_failure_ = kClosedAtStart;
    return;
  }
  // A run that is not the terminal's foreground job draws nothing there and clears nothing: the
  // screen is the shell's, or another program's.
  const pid_t foreground = output_is_terminal_ ? TerminalGroupThisBatch() : -1;
  if (foreground != -1 && foreground != own_group_) {
    dropped_for_another_job_ = true;
    return;
  }
  // A stop in the middle (a picture of many KB waits for the terminal) handed the screen back to
  // the shell: the rest would land there as text. It is dropped; after the continue the view
  // draws the whole screen again.
  const int stops = TerminalStops();
  while (!bytes.empty() && TerminalStops() == stops) {
    const ssize_t written = write(output_fd_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      pollfd ready{output_fd_, POLLOUT, 0};
      poll(&ready, 1, 100);
      continue;
    }
    output_failure_ = written < 0 ? std::strerror(errno) : "nothing could be written";
    return;
  }
}

// Asked at each line end: the user may have changed the settings while the program ran.
bool PosixHost::OutputAddsCarriageReturns() {
  termios settings{};
  return output_is_terminal_ && tcgetattr(output_fd_, &settings) == 0 &&
         (settings.c_oflag & OPOST) != 0 && (settings.c_oflag & ONLCR) != 0;
}

bool PosixHost::InputIsTheOutputsTerminal() {
  if (!input_is_terminal_ || !output_is_terminal_) return false;
  struct stat input {};
  struct stat output {};
  return fstat(STDIN_FILENO, &input) == 0 && fstat(output_fd_, &output) == 0 &&
         input.st_rdev == output.st_rdev;
}

bool PosixHost::ColorAllowed() { return Environment("NO_COLOR").empty(); }

void PosixHost::WriteError(std::string_view line) {
  std::string text(line);
  text += '\n';
  // Standard error is where failures are told; there is nowhere to tell its own.
  WriteFully(STDERR_FILENO, text);
}

bool PosixHost::TerminalSize(int& columns, int& rows) {
  if (!output_is_terminal_) return false;
  winsize size{};
  if (ioctl(output_fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return false;
  }
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

bool PosixHost::TerminalPixelSize(int& width, int& height) {
  if (!output_is_terminal_) return false;
  winsize size{};
  if (ioctl(output_fd_, TIOCGWINSZ, &size) != 0 || size.ws_xpixel == 0 || size.ws_ypixel == 0) {
    return false;
  }
  width = size.ws_xpixel;
  height = size.ws_ypixel;
  return true;
}

bool PosixHost::InTerminalForeground() {
  if (!output_is_terminal_) return false;
  const pid_t foreground = TerminalGroupThisBatch();
  return foreground != -1 && foreground == own_group_;
}

pid_t PosixHost::TerminalGroupThisBatch() {
  const int stops = TerminalStops();
  if (!terminal_group_known_ || stops != terminal_group_stops_) {
    terminal_group_ = tcgetpgrp(output_fd_);
    terminal_group_stops_ = stops;
    terminal_group_known_ = true;
  }
  return terminal_group_;
}

bool PosixHost::TakeTerminalResized() { return TakeTerminalResizedFlag(); }

void PosixHost::SetTerminalRestore(std::string_view bytes) { SetTerminalRestoreBytes(bytes); }

std::string PosixHost::Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string PosixHost::OneCellCharacter(char32_t character) {
  return OneCellCharacterInUsersLocale(character);
}

bool PosixHost::AskTmux(const std::vector<std::string>& arguments, std::string& answer) {
  return RunTmuxCommand(TmuxSocketOf(Environment("TMUX")), arguments, kTmuxAnswerMs, answer);
}

int PosixHost::StartTmuxWatch(const std::vector<std::string>& arguments) {
  return tmux_watch_.Start(TmuxSocketOf(Environment("TMUX")), arguments);
}

}  // namespace murvex
