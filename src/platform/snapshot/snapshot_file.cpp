#include "platform/snapshot/snapshot_file.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/streams/standard_streams.h"

namespace murvex {

namespace {

// How many temporary names are tried before giving up (one is enough unless an old one is left).
constexpr int kTemporaryNameTries = 100;

std::string ErrnoText() { return std::strerror(errno); }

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
  why = WriteFully(fd, bytes);
  if (close(fd) != 0 && why.empty() && errno != EINTR) why = ErrnoText();
  return why.empty();
}

// A new file beside `path`, under a name no one else uses. Returns -1 with errno set on failure.
int CreateTemporary(const std::string& path, std::string& temporary) {
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    temporary = path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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

bool Replace(const std::string& path, std::string_view bytes, const struct stat* old,
             std::string& why) {
  std::string temporary;
  const int fd = CreateTemporary(path, temporary);
  if (fd < 0) {
    why = ErrnoText();
    return false;
  }
  if (old != nullptr) TakeOver(fd, *old);
  why = WriteFully(fd, bytes);
  if (close(fd) != 0 && why.empty()) why = ErrnoText();
  if (why.empty() && std::rename(temporary.c_str(), path.c_str()) != 0) why = ErrnoText();
  if (why.empty()) return true;
  unlink(temporary.c_str());
  return false;
}

}  // namespace

bool WriteSnapshotFile(const std::string& path, std::string_view bytes, std::string& why) {
  why.clear();
  if (path == kStandardOutputPath) {
    why =
        StandardStreamWasClosed(STDOUT_FILENO) ? kClosedAtStart : WriteFully(STDOUT_FILENO, bytes);
    return why.empty();
  }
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

bool SnapshotIsReplacedWhole(const std::string& path) {
  if (path == kStandardOutputPath) return false;
  struct stat found {};
  if (lstat(path.c_str(), &found) != 0) return errno == ENOENT;
  if (S_ISLNK(found.st_mode)) return !LinkLeadsIntoAFile(path);
  return S_ISREG(found.st_mode);
}

bool SnapshotGoesToTerminal(const std::string& path, int terminal_fd) {
  struct stat terminal {};
  if (!isatty(terminal_fd) || fstat(terminal_fd, &terminal) != 0) return false;
  struct stat target {};
  const bool found = path == kStandardOutputPath ? fstat(STDOUT_FILENO, &target) == 0
                                                 : stat(path.c_str(), &target) == 0;
  if (!found || !S_ISCHR(target.st_mode)) return false;
  // /dev/tty is whichever terminal controls the process: the same one when that terminal has a
  // foreground job for it.
  if (target.st_rdev == makedev(5, 0)) return tcgetpgrp(terminal_fd) != -1;
  return target.st_rdev == terminal.st_rdev;
}

}  // namespace murvex
