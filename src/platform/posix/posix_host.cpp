#include "platform/posix/posix_host.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "platform/characters/printable.h"
#include "platform/posix/drive_details.h"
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

uint64_t PosixHost::MonotonicMs() const {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

DiskAnswer PosixHost::QueryFreeSpace(uint8_t drive) {
  if (drive == 4 || drive == 5) FindOtherDrives(drives_);
  if (drive < asked_.size()) asked_[drive] = true;
  if (drive >= drives_.paths.size() || drives_.paths[drive].empty()) {
    return DiskAnswer{.SectorsPerCluster = kRejectedDrive};
  }
  // The program asks for a drive's size and then for its free space: both come from one look,
  // so one child asks per drive and run, and the figures come from one moment.
  if (!looks_[drive]) {
    looks_[drive] = LookAtDrives({drives_.paths[drive]}, kFreeSpaceTimeoutMs).front();
  }
  return FreeSpaceOf(*looks_[drive]);
}

std::vector<std::string> PosixHost::RejectionReasons() const {
  std::vector<std::string> reasons;
  for (size_t drive = 0; drive < asked_.size(); ++drive) {
    if (!asked_[drive]) continue;
    const std::string name = drive == 0 ? std::string("current")
                             : drive <= 26
                                 ? std::string(1, static_cast<char>('A' + drive - 1)) + ":"
                                 : "drive " + std::to_string(drive);
    if (drive >= drives_.paths.size()) {
      reasons.push_back(name + " no such drive; the drives are A to E");
      continue;
    }
    if (drives_.paths[drive].empty()) {
      reasons.push_back(name + " no drive mapped; --drive=" + name + "PATH maps one");
      continue;
    }
    if (!looks_[drive]) continue;
    const DriveLook& look = *looks_[drive];
    std::string why;
    switch (look.outcome) {
      case DriveLook::Outcome::kAnswered:
        if (look.blocks != 0 && look.block_size != 0) continue;
        why = "a file system of zero capacity";
        break;
      case DriveLook::Outcome::kRefused:
        why = std::strerror(look.error);
        break;
      case DriveLook::Outcome::kNoAnswer:
        why = "no answer within " + std::to_string(kFreeSpaceTimeoutMs / 1000) + " s";
        break;
      case DriveLook::Outcome::kCouldNotAsk:
        why = std::string("cannot ask: ") + std::strerror(look.error);
        break;
    }
    reasons.push_back(name + " " + Printable(drives_.paths[drive]) + ": " + why);
  }
  return reasons;
}

void PosixHost::WritePlain(std::string_view text) {
  if (!output_was_closed_ && output_failure_.empty()) WriteFully(output_fd_, text, output_failure_);
}

bool PosixHost::CouldNotAskADrive() const {
  for (const std::optional<DriveLook>& look : looks_) {
    if (look && look->outcome == DriveLook::Outcome::kCouldNotAsk) return true;
  }
  return false;
}

DriveDetails PosixHost::QueryDriveDetails(uint8_t drive) {
  FindOtherDrives(drives_);
  if (drive >= drives_.paths.size()) {
    DriveDetails rejected;
    rejected.answer.SectorsPerCluster = kRejectedDrive;
    return rejected;
  }
  // The listing asks every drive: all of them are asked at once, side by side, at the first
  // question, so that drives that hang cost one timeout together.
  if (!details_[drive]) AskWithTheDrivesNotAsked({});
  return *details_[drive];
}

std::string PosixHost::DrivePath(uint8_t drive) {
  if (drive == 4 || drive == 5) FindOtherDrives(drives_);
  return drive < drives_.paths.size() ? drives_.paths[drive] : std::string();
}

std::vector<DriveDetails> PosixHost::QueryMountDetails(
    const std::vector<std::string>& mount_points) {
  // With the drives not yet asked, side by side: mounts and drives that hang cost one timeout
  // together. The drives' answers are kept for the listing's questions after.
  FindOtherDrives(drives_);
  return AskWithTheDrivesNotAsked(mount_points);
}

std::vector<DriveDetails> PosixHost::AskWithTheDrivesNotAsked(
    const std::vector<std::string>& others) {
  std::vector<std::string> paths = others;
  std::vector<size_t> drives;
  for (size_t number = 0; number < drives_.paths.size(); ++number) {
    if (details_[number]) continue;
    paths.push_back(drives_.paths[number]);
    drives.push_back(number);
  }
  std::vector<DriveLook> looks;
  std::vector<DriveDetails> details = QueryDriveDetailsAt(paths, kFreeSpaceTimeoutMs, &looks);
  for (size_t i = 0; i < drives.size(); ++i) {
    const size_t at = others.size() + i;
    details_[drives[i]] = std::move(details[at]);
    if (!looks_[drives[i]] && !paths[at].empty()) looks_[drives[i]] = looks[at];
  }
  details.resize(others.size());
  return details;
}

bool PosixHost::WatchDrive(uint8_t drive) {
  if (drive == 4 || drive == 5) FindOtherDrives(drives_);
  return drive < drives_.paths.size() && watcher_.Start(drives_.paths[drive], MonotonicMs());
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
  const bool watch_input = read_input || (!input_ended_ && wait.leave_input);
  // The watched drive's answer wakes the same wait as keys and the clock, and the free-space
  // children that are still exiting end it too, to be collected at once.
  CollectExitedChildren();
  // Output a pipe has not taken yet goes out as it takes it.
  if (wait.view_fd >= 0) waited_in_a_window_ = true;
  // Only the descriptors in use are waited on: more of them than the limit on open descriptors
  // is poll's own error, which would end every wait at once.
  const pollfd wanted[] = {{watch_input ? STDIN_FILENO : -1, POLLIN, 0},
                           {wait.view_fd, POLLIN, 0},
                           {WakeFd(), POLLIN, 0},
                           {watcher_.AnswerFd(), POLLIN, 0},
                           {pending_output_.empty() ? -1 : output_fd_, POLLOUT, 0}};
  enum { kInput, kView, kWake, kAnswer, kOutput };
  std::vector<pollfd> ready;
  int place[std::size(wanted)];
  for (size_t i = 0; i < std::size(wanted); ++i) {
    place[i] = wanted[i].fd < 0 ? -1 : static_cast<int>(ready.size());
    if (wanted[i].fd >= 0) ready.push_back(wanted[i]);
  }
  const std::vector<int> exiting = ExitingChildDescriptors();
  for (const int child : exiting) ready.push_back({child, POLLIN, 0});
  int polled = ppoll(ready.data(), ready.size(), wait_ns < 0 ? nullptr : &timeout, nullptr);
  const auto happened = [&](int which) {
    return polled > 0 && place[which] >= 0 ? ready[static_cast<size_t>(place[which])].revents : 0;
  };
  if (!exiting.empty()) CollectExitedChildren();
  if (happened(kOutput) != 0) FlushPendingOutput(0);
  if (polled <= 0) return 0;  // nothing yet, or a signal cut the wait short
  if (happened(kWake) != 0) DrainWake();
  if (!read_input || happened(kInput) == 0) return 0;
  if (happened(kInput) & POLLNVAL) {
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
  // A pipe or file (a launcher's, a script's) takes what it can without a wait: one that nobody
  // reads must hold up neither the window that shows the report nor the end. The rest goes out
  // as the pipe takes it, during the waits for keys.
  if (!output_is_terminal_) {
    if (pending_output_.size() + bytes.size() > kLongestPendingOutput) {
      output_failure_ = "the reader took too little of it";
      pending_output_.clear();
      return;
    }
    pending_output_ += bytes;
    FlushPendingOutput(0);
    return;
  }
  // A run that is not the terminal's foreground job draws nothing there and clears nothing: the
  // screen is the shell's, or another program's.
  const pid_t foreground = TerminalGroupThisBatch();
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

bool PosixHost::FlushPendingOutput(int wait_ms) const {
  const uint64_t give_up_ms = MonotonicMs() + static_cast<uint64_t>(std::max(wait_ms, 0));
  while (!pending_output_.empty() && output_failure_.empty()) {
    // Writable: a page of the pipe is free, so a write of up to a page does not wait.
    pollfd ready{output_fd_, POLLOUT, 0};
    const uint64_t now_ms = MonotonicMs();
    const int left_ms = now_ms >= give_up_ms ? 0 : static_cast<int>(give_up_ms - now_ms);
    const int polled = poll(&ready, 1, left_ms);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) {
      if (stuck_since_ms_ == 0) stuck_since_ms_ = now_ms;
      return false;
    }
    const size_t size = std::min<size_t>(pending_output_.size(), 4096);
    const ssize_t written = write(output_fd_, pending_output_.data(), size);
    if (written > 0) {
      pending_output_.erase(0, static_cast<size_t>(written));
      stuck_since_ms_ = 0;
      continue;
    }
    if (written < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    output_failure_ = written < 0 ? std::strerror(errno) : "nothing could be written";
    pending_output_.clear();
  }
  stuck_since_ms_ = 0;
  return output_failure_.empty();
}

std::string PosixHost::OutputFailure() const {
  if (!pending_output_.empty()) {
    // What a reader has not taken within the rule's time, counted from when it stopped taking,
    // is dropped: the end is not held up. Once a window has shown (the report, while the pipe
    // could take it), it is dropped as the window closes.
    const uint64_t now_ms = MonotonicMs();
    const uint64_t since_ms = stuck_since_ms_ == 0 ? now_ms : stuck_since_ms_;
    const uint64_t waited_ms = now_ms - since_ms;
    const int left_ms = waited_in_a_window_ || waited_ms >= kOutputTimeoutMs
                            ? 0
                            : static_cast<int>(kOutputTimeoutMs - waited_ms);
    if (!FlushPendingOutput(left_ms) && output_failure_.empty()) {
      output_failure_ = waited_in_a_window_ ? "nothing read it before the window closed"
                                            : "nothing read it within " +
                                                  std::to_string(kOutputTimeoutMs / 1000) + " s";
      pending_output_.clear();
    }
  }
  return output_failure_;
}

// Asked at each line end: the user may have changed the settings while the program ran.
bool PosixHost::OutputAddsCarriageReturns() const {
  termios settings{};
  return output_is_terminal_ && tcgetattr(output_fd_, &settings) == 0 &&
         (settings.c_oflag & OPOST) != 0 && (settings.c_oflag & ONLCR) != 0;
}

bool PosixHost::InputIsTheOutputsTerminal() const {
  if (!input_is_terminal_ || !output_is_terminal_) return false;
  struct stat input {};
  struct stat output {};
  return fstat(STDIN_FILENO, &input) == 0 && fstat(output_fd_, &output) == 0 &&
         input.st_rdev == output.st_rdev;
}

void PosixHost::WriteError(std::string_view line) {
  std::string text(line);
  // A terminal that adds no carriage return of its own gets one, as the report's lines do.
  termios settings{};
  const bool bare_line_feeds = isatty(STDERR_FILENO) != 0 &&
                               tcgetattr(STDERR_FILENO, &settings) == 0 &&
                               ((settings.c_oflag & OPOST) == 0 || (settings.c_oflag & ONLCR) == 0);
  text += bare_line_feeds ? "\r\n" : "\n";
  // Standard error is where failures are told; there is nowhere to tell its own.
  std::string untold;
  WriteFully(STDERR_FILENO, text, untold);
}

bool PosixHost::TerminalSize(int& columns, int& rows) const {
  if (!output_is_terminal_) return false;
  winsize size{};
  if (ioctl(output_fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return false;
  }
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

bool PosixHost::TerminalPixelSize(int& width, int& height) const {
  if (!output_is_terminal_) return false;
  winsize size{};
  if (ioctl(output_fd_, TIOCGWINSZ, &size) != 0 || size.ws_xpixel == 0 || size.ws_ypixel == 0) {
    return false;
  }
  width = size.ws_xpixel;
  height = size.ws_ypixel;
  return true;
}

bool PosixHost::InTerminalForeground() const {
  if (!output_is_terminal_) return false;
  const pid_t foreground = TerminalGroupThisBatch();
  return foreground != -1 && foreground == own_group_;
}

pid_t PosixHost::TerminalGroupThisBatch() const {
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

std::string PosixHost::Environment(const char* name) const {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string PosixHost::OneCellCharacter(char32_t character) const {
  return OneCellCharacterInUsersLocale(character);
}

}  // namespace murvex
