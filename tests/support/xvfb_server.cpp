/*
 * Starts Xvfb as a child process and waits until it reports its display number through a pipe. The
 * constructor leaves either display_ or error_ filled, and pid_ says whether there is a child for
 * the destructor or Kill to end and reap.
 */
#include "support/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace murvex::testing {

namespace {

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream directories(path != nullptr ? path : "/usr/bin:/bin");
  std::string directory;
  while (std::getline(directories, directory, ':')) {
    if (!directory.empty() && access((directory + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace

XvfbServer::XvfbServer(int depth) {
  if (!OnPath("Xvfb")) {
    absent_ = true;
    error_ = "Xvfb is not installed (Debian package xvfb)";
    return;
  }
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) {
    error_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  // Xvfb picks a free display itself and writes its number to the pipe once it accepts clients.
  std::string fd_text = std::to_string(ready[1]);
  const std::string screen = "1024x768x" + std::to_string(depth);
  pid_ = fork();
  if (pid_ == 0) {
    // Lifts close-on-exec in the child only, so Xvfb inherits the write end and nothing else of
    // the pipe.
    fcntl(ready[1], F_SETFD, 0);
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", fd_text.c_str(), "-screen", "0", screen.c_str(),
           "-nolisten", "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  // While the parent held a write end, read would not see end of file if Xvfb died early.
  close(ready[1]);
  if (pid_ < 0) {
    error_ = std::string("fork: ") + std::strerror(errno);
    close(ready[0]);
    return;
  }
  std::string number;
  pollfd wait{ready[0], POLLIN, 0};
  char buffer[32];
  while (poll(&wait, 1, 10000) > 0) {
    ssize_t got = read(ready[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, static_cast<size_t>(got));
    if (number.find('\n') != std::string::npos) break;
  }
  close(ready[0]);
  // Without the newline the number may be cut short. pid_ stays set, so the destructor still ends
  // the child.
  if (number.empty() || number.find('\n') == std::string::npos) {
    error_ = "Xvfb did not start (is it installed?)";
    return;
  }
  display_ = ":" + number.substr(0, number.find('\n'));
}

XvfbServer::~XvfbServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

void XvfbServer::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  // Keeps the destructor from signalling a pid that the system may have reused.
  pid_ = -1;
}

}  // namespace murvex::testing
