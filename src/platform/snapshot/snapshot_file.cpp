#include "platform/snapshot/snapshot_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>

#include "platform/snapshot/local_target.h"
#include "platform/snapshot/snapshot_writer.h"
#include "platform/streams/bounded_child.h"
#include "platform/streams/standard_streams.h"

namespace murvex {

namespace {

// How many temporary names are tried before giving up (one is enough unless an old one is left).
constexpr int kTemporaryNameTries = 100;

// The signals that end the program; while a snapshot is written in the program itself, each
// removes the temporary file first.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The temporary file that exists now, for a signal handler: its name is whole whenever
// `HasTemporary` is set.
char PendingTemporary[PATH_MAX + 1];
volatile sig_atomic_t HasTemporary = 0;

void RemoveTemporaryAndEnd(int signal_number) {
  if (HasTemporary) unlink(PendingTemporary);
  _exit(128 + signal_number);
}

// Keeps the ending signals away while a temporary file comes or goes, so that a handler never
// sees one that exists but is not yet named.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal_number : kEndingSignals) sigaddset(&held, signal_number);
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_{};
};

void NameTemporary(const std::string& temporary) {
  if (temporary.size() >= sizeof PendingTemporary) return;
  std::memcpy(PendingTemporary, temporary.c_str(), temporary.size() + 1);
  HasTemporary = 1;
}

std::string ErrnoText() { return std::strerror(errno); }

// /dev/fd/N, /proc/self/fd/N: a name of one of the process's own descriptors, whatever it points
// to (a regular file included), is written into; its folder can hold no temporary file.
bool NamesADescriptor(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  char* folder = realpath(path.substr(0, slash == 0 ? 1 : slash).c_str(), nullptr);
  if (folder == nullptr) return false;
  const std::string resolved = folder;
  std::free(folder);
  return resolved == "/proc/" + std::to_string(getpid()) + "/fd";
}

// A link that leads to one of the process's own descriptors (/dev/stdout -> /proc/self/fd/1) or
// into a file that is no regular file is a way into that file, not a file to replace.
bool LinkLeadsIntoAFile(const std::string& path) {
  char target[4096];
  const ssize_t size = readlink(path.c_str(), target, sizeof target - 1);
  if (size > 0 && std::string_view(target, static_cast<size_t>(size)).starts_with("/proc/")) {
    return true;
  }
  struct stat followed {};
  return stat(path.c_str(), &followed) == 0 && !S_ISREG(followed.st_mode) &&
         !S_ISDIR(followed.st_mode);
}

// A listening Unix socket takes the bytes over a connection.
int ConnectTo(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int saved = errno;
    close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

bool WriteInto(const std::string& path, std::string_view bytes, std::string& why) {
  struct stat found {};
  int fd = -1;
  if (stat(path.c_str(), &found) == 0 && S_ISSOCK(found.st_mode)) {
    fd = ConnectTo(path);
  } else {
    // Not blocking on the open: a FIFO without a reader would wait for one for ever.
    fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENXIO) {
      why = "nothing reads it";
      return false;
    }
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  if (fd < 0) {
    why = ErrnoText();
    return false;
  }
  // A regular file reached through a link (standard output sent to a file) gets the image alone.
  struct stat opened {};
  if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) {
    if (ftruncate(fd, 0) != 0) {
      why = ErrnoText();
      close(fd);
      return false;
    }
  }
  WriteFully(fd, bytes, why);
  if (close(fd) != 0 && why.empty() && errno != EINTR) why = ErrnoText();
  return why.empty();
}

// `path` with `suffix` added to its last part, which is first cut (at a character's start) so
// that the whole of that part stays within the longest name a folder may hold.
std::string NameBeside(const std::string& path, const std::string& suffix) {
  const size_t start = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  size_t keep = path.size() - start;
  if (keep + suffix.size() > NAME_MAX) {
    keep = NAME_MAX > suffix.size() ? NAME_MAX - suffix.size() : 0;
    // A UTF-8 character is not cut in two: its continuation bytes are 10xxxxxx.
    while (keep > 0 && (static_cast<unsigned char>(path[start + keep]) & 0xC0) == 0x80) --keep;
  }
  return path.substr(0, start + keep) + suffix;
}

// A new file beside `path`, under a name no one else uses. Returns -1 with errno set on failure.
int CreateTemporary(const std::string& path, std::string& temporary) {
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    temporary =
        NameBeside(path, ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(attempt));
    const EndingSignalsHeld held;
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) NameTemporary(temporary);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The temporary file takes the old file's owner, where the process may (root may, others only
// change the group to one of theirs), then its mode: a change of owner may clear set-id bits.
void TakeOver(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    const int ignored = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    (void)ignored;
  }
  fchmod(fd, old.st_mode & 07777);
}

// An existing file that may be written but has no room for a temporary beside it (a folder the
// user may not write): written over in place, as cp does.
bool WriteInPlace(const std::string& path, std::string_view bytes, std::string& why) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    why = ErrnoText();
    return false;
  }
  WriteFully(fd, bytes, why);
  if (close(fd) != 0 && why.empty() && errno != EINTR) why = ErrnoText();
  return why.empty();
}

bool Replace(const std::string& path, std::string_view bytes, const struct stat* old,
             std::string& why) {
  // A file the user may not write is not theirs to replace, though the folder would let them.
  if (old != nullptr && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    why = ErrnoText();
    return false;
  }
  std::string temporary;
  const int fd = CreateTemporary(path, temporary);
  if (fd < 0) {
    if (old != nullptr && (errno == EACCES || errno == EPERM)) {
      return WriteInPlace(path, bytes, why);
    }
    why = ErrnoText();
    return false;
  }
  if (old != nullptr) TakeOver(fd, *old);
  WriteFully(fd, bytes, why);
  if (close(fd) != 0 && why.empty()) why = ErrnoText();
  const EndingSignalsHeld held;
  if (why.empty() && std::rename(temporary.c_str(), path.c_str()) != 0) why = ErrnoText();
  if (!why.empty()) unlink(temporary.c_str());
  HasTemporary = 0;
  return why.empty();
}

// In the writer child, before its first piece of work. The program's handlers are not the
// child's: they would hand back a terminal it does not hold. SIGTERM (the program's end, or a
// signal to the child) takes the temporary file along; the signals a terminal sends its
// foreground job are the program's to act on, and the child, which outlives a chart ended by
// Ctrl-C to write its picture, leaves them to it. A reader gone and a limit on file size are
// reasons, not the child's end.
void SetUpTheWriterChild() {
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    sigaction(signal_number, &plain, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction remove {};
  remove.sa_handler = RemoveTemporaryAndEnd;
  sigemptyset(&remove.sa_mask);
  sigaction(SIGTERM, &remove, nullptr);
  for (const int signal_number : {SIGINT, SIGQUIT, SIGHUP, SIGPIPE, SIGXFSZ}) {
    signal(signal_number, SIG_IGN);
  }
}

// The writer's pieces of work: the path's stat, or empty; the write, empty or "-" and why not.
std::string LookAt(const std::string& path, std::string_view) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return {};
  return std::string(reinterpret_cast<const char*>(&status), sizeof status);
}

std::string WriteThere(const std::string& path, std::string_view bytes) {
  std::string reason;
  return WriteSnapshotFile(path, bytes, reason) ? std::string() : "-" + reason;
}

// stat() of a path that may lie on a file system that does not answer: asked in the writer,
// within the time a snapshot may take, unless every step of it is local. False when it failed or
// did not answer. The checks before the chart ask of one path twice; the last answer serves both,
// so that a dead mount costs one wait.
struct LastLook {
  std::string path;
  std::optional<struct stat> answer;
  bool asked = false;
  bool no_answer = false;  // the file system did not answer in time
};
LastLook& Looked() {
  static LastLook last;
  return last;
}

bool StatWithin(const std::string& path, struct stat& found) {
  LastLook& last = Looked();
  if (last.asked && path == last.path) {
    if (last.answer) found = *last.answer;
    return last.answer.has_value();
  }
  last = LastLook{.path = path, .answer = {}, .asked = true, .no_answer = false};
  // On local file systems alone the look cannot wait: no child for it.
  if (LiesOnLocalFileSystems(path, true)) {
    if (stat(path.c_str(), &found) != 0) return false;
    last.answer = found;
    return true;
  }
  const ChildAnswer answer = TheSnapshotWriter().Ask(LookAt, path, {}, kSnapshotTimeoutMs);
  last.no_answer = answer.outcome == ChildAnswer::Outcome::kTimedOut;
  if (answer.outcome != ChildAnswer::Outcome::kAnswered || answer.bytes.size() != sizeof found) {
    return false;
  }
  std::memcpy(&found, answer.bytes.data(), sizeof found);
  last.answer = found;
  return true;
}

}  // namespace

bool WriteSnapshotFile(const std::string& path, std::string_view bytes, std::string& why) {
  why.clear();
  if (path == kStandardOutputPath) {
    return WriteStandardOutput(bytes, why);
  }
  if (NamesADescriptor(path)) return WriteInto(path, bytes, why);
  struct stat found {};
  if (lstat(path.c_str(), &found) != 0) {
    if (errno != ENOENT) {
      why = ErrnoText();
      return false;
    }
    return Replace(path, bytes, nullptr, why);
  }
  if (S_ISLNK(found.st_mode)) {
    if (LinkLeadsIntoAFile(path)) return WriteInto(path, bytes, why);
    // A link to a regular file, or to nothing: the link itself is replaced, as a new file.
    return Replace(path, bytes, nullptr, why);
  }
  if (S_ISDIR(found.st_mode)) {
    why = std::strerror(EISDIR);
    return false;
  }
  if (S_ISREG(found.st_mode)) return Replace(path, bytes, &found, why);
  return WriteInto(path, bytes, why);
}

std::string NoAnswerWithin(int timeout_ms) {
  return "its file system did not answer within " + (timeout_ms % 1000 == 0
                                                         ? std::to_string(timeout_ms / 1000) + " s"
                                                         : std::to_string(timeout_ms) + " ms");
}

SnapshotWriter& TheSnapshotWriter() {
  static SnapshotWriter writer(SetUpTheWriterChild);
  return writer;
}

void EndSnapshotWriter() { TheSnapshotWriter().End(); }

bool WriteSnapshotFileWithin(const std::string& path, std::string_view bytes, int timeout_ms,
                             std::string& why, bool* no_answer) {
  if (no_answer != nullptr) *no_answer = false;
  const ChildAnswer answer = TheSnapshotWriter().Ask(WriteThere, path, bytes, timeout_ms);
  switch (answer.outcome) {
    case ChildAnswer::Outcome::kAnswered:
      why = answer.bytes.empty() ? std::string() : answer.bytes.substr(1);
      break;
    case ChildAnswer::Outcome::kTimedOut:
      why = NoAnswerWithin(timeout_ms);
      if (no_answer != nullptr) *no_answer = true;
      break;
    case ChildAnswer::Outcome::kFailed:
      why = std::strerror(answer.error);
      break;
  }
  return why.empty();
}

bool WriteSnapshotFileOnce(const std::string& path, std::string_view bytes, std::string& why) {
  if (path == kStandardOutputPath || !LiesOnLocalFileSystems(path)) {
    return WriteSnapshotFileWithin(path, bytes, kSnapshotTimeoutMs, why);
  }
  struct sigaction remove {};
  remove.sa_handler = RemoveTemporaryAndEnd;
  sigemptyset(&remove.sa_mask);
  struct sigaction before[std::size(kEndingSignals)] = {};
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
    sigaction(kEndingSignals[i], &remove, &before[i]);
  }
  const bool written = WriteSnapshotFile(path, bytes, why);
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
    sigaction(kEndingSignals[i], &before[i], nullptr);
  }
  return written;
}

bool SnapshotIsStandardOutput(const std::string& path) {
  if (path == kStandardOutputPath) return true;
  struct stat output {};
  struct stat target {};
  // A character device is no standard output here: the path is not looked at (no child).
  if (fstat(STDOUT_FILENO, &output) != 0 || S_ISCHR(output.st_mode)) return false;
  return StatWithin(path, target) && output.st_dev == target.st_dev &&
         output.st_ino == target.st_ino && !S_ISCHR(target.st_mode);
}

bool SnapshotPathDidNotAnswer(const std::string& path) {
  const LastLook& last = Looked();
  return last.asked && last.path == path && last.no_answer;
}

bool SnapshotIsReplacedWhole(const std::string& path) {
  if (path == kStandardOutputPath || NamesADescriptor(path)) return false;
  struct stat found {};
  if (lstat(path.c_str(), &found) != 0) return errno == ENOENT;
  if (S_ISLNK(found.st_mode)) return !LinkLeadsIntoAFile(path);
  return S_ISREG(found.st_mode);
}

bool SnapshotGoesToTerminal(const std::string& path, int terminal_fd) {
  struct stat terminal {};
  if (!isatty(terminal_fd) || fstat(terminal_fd, &terminal) != 0) return false;
  struct stat target {};
  const bool found =
      path == kStandardOutputPath ? fstat(STDOUT_FILENO, &target) == 0 : StatWithin(path, target);
  if (!found || !S_ISCHR(target.st_mode)) return false;
  // /dev/tty is whichever terminal controls the process: the same one when that terminal has a
  // foreground job for it.
  if (target.st_rdev == makedev(5, 0)) return tcgetpgrp(terminal_fd) != -1;
  return target.st_rdev == terminal.st_rdev;
}

}  // namespace murvex
