/*
 * Makes descriptors 0 to 2 usable at the start and writes whole buffers through partial writes,
 * interruptions and full pipes. SecureStandardStreams records what was closed, and
 * WriteStandardOutput relies on that record: without it, output sent to /dev/null would count as
 * written.
 */
#include "platform/streams/standard_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace murvex {

namespace {

bool WasClosed[3] = {false, false, false};

}  // namespace

void SecureStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    WasClosed[fd] = true;
    // open takes the lowest free descriptor, which is this one: the lower ones are open by now.
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

bool StandardStreamWasClosed(int fd) { return fd >= 0 && fd <= 2 && WasClosed[fd]; }

std::string BrokenPipeText() { return std::strerror(EPIPE); }

void EndByBrokenPipe() {
  // An ignored or blocked SIGPIPE would let raise return, so both are undone first; the _exit
  // gives 128 + 13 = 141 if it returns all the same.
  signal(SIGPIPE, SIG_DFL);
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &pipe_signal, nullptr);
  raise(SIGPIPE);
  _exit(128 + SIGPIPE);
}

bool WriteFully(int fd, std::string_view bytes, std::string& why) {
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      pollfd ready{fd, POLLOUT, 0};
      // Whatever poll returns, the write is tried again, so a slow reader is waited for without an
      // overall limit.
      poll(&ready, 1, 100);
      continue;
    }
    if (written < 0) {
      why = std::strerror(errno);
      return false;
    }
    if (written == 0) {
      why = "nothing could be written";
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool WriteStandardOutput(std::string_view bytes, std::string& why) {
  if (StandardStreamWasClosed(STDOUT_FILENO)) {
    why = kClosedAtStart;
    return false;
  }
  return WriteFully(STDOUT_FILENO, bytes, why);
}

}  // namespace murvex
