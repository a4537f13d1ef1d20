/*
 * Reads a file with plain descriptor calls in pieces of up to 16384 bytes, going by the end of the
 * data and never by a size asked beforehand.
 */
#include "platform/streams/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace murvex {

std::string ReadWholeFile(const char* path) {
  std::string text;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[16384];
  while (true) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    text.append(buffer, static_cast<size_t>(count));
  }
  close(fd);
  return text;
}

}  // namespace murvex
