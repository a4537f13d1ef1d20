#include "platform/posix/wake_pipe.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace murvex {

namespace {
// Written before any handler can run; read by the handlers.
volatile sig_atomic_t ReadEnd = -1;
volatile sig_atomic_t WriteEnd = -1;
}  // namespace

bool OpenWakePipe() {
  if (ReadEnd >= 0) return true;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  WriteEnd = ends[1];
  ReadEnd = ends[0];
  return true;
}

int WakeFd() { return ReadEnd; }

void WakeFromSignal() {
  const int fd = WriteEnd;
  if (fd < 0) return;
  const int saved_errno = errno;
  const char byte = 1;
  // A full pipe already holds a wakeup.
  [[maybe_unused]] ssize_t written = write(fd, &byte, 1);
  errno = saved_errno;
}

void DrainWake() {
  const int fd = ReadEnd;
  if (fd < 0) return;
  char bytes[64];
  while (read(fd, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace murvex
