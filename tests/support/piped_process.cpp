/*
 * Runs a program with pipes on its standard streams, feeds it input and collects what it writes,
 * all under one deadline. The child sets up the streams its caller chose and executes the program;
 * the parent works its three pipe ends from a single poll loop, so output is drained while input
 * is still being sent. When the streams have ended or the time is up, the child is reaped, by
 * force if it is still running.
 */
#include "support/piped_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace murvex::testing {

namespace {

// In the child: descriptor `fd` becomes what `stream` says.
void SetUp(int fd, Stream stream, int pipe_end) {
  if (stream == Stream::Pipe) {
    dup2(pipe_end, fd);
  } else if (stream == Stream::Closed) {
    close(fd);
  } else if (stream == Stream::ClosedPipe) {
    int ends[2];
    if (pipe(ends) == 0) {
      close(ends[0]);
      dup2(ends[1], fd);
      close(ends[1]);
    }
  } else {
    int full = open("/dev/full", O_RDWR);
    dup2(full, fd);
    close(full);
  }
}

}  // namespace

PipedResult RunPiped(const std::vector<std::string>& arguments, const std::string& input,
                     std::chrono::milliseconds timeout, const std::string& binary,
                     Streams streams) {
  PipedResult result;
  int in[2], out[2], err[2];
  // Close-on-exec leaves the program only the dup2 copies on 0, 1 and 2. If it also inherited
  // in[1], it would never see the end of its own input.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    return result;
  }
  std::vector<std::string> texts = {binary};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  pid_t child = fork();
  if (child == 0) {
    SetUp(0, streams.input, in[0]);
    SetUp(1, streams.output, out[1]);
    dup2(err[1], 2);
    // As a shell starts it: SIGPIPE as the system has it, whatever this process does with it.
    signal(SIGPIPE, SIG_DFL);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    execv(argv[0], argv.data());
    _exit(127);
  }
  // While the parent held out[1] or err[1] itself, its reads would never come to an end of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (child < 0) return result;

  // A program that ends without reading its input then makes write fail with EPIPE instead of
  // killing the test process.
  signal(SIGPIPE, SIG_IGN);
  size_t written = 0;
  int in_fd = in[1];
  if (input.empty() || streams.input != Stream::Pipe) {
    close(in_fd);
    in_fd = -1;
  } else {
    // Input larger than the pipe's capacity would otherwise block here while the program blocks on
    // output nobody takes.
    fcntl(in_fd, F_SETFL, O_NONBLOCK);
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool out_open = true, err_open = true;
  while (out_open || err_open || in_fd >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // poll skips a negative descriptor and leaves its revents at 0, so an ended stream keeps its
    // slot.
    pollfd fds[3] = {{out_open ? out[0] : -1, POLLIN, 0},
                     {err_open ? err[0] : -1, POLLIN, 0},
                     {in_fd, POLLOUT, 0}};
    if (poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        (i == 0 ? result.output : result.errors).append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        (i == 0 ? out_open : err_open) = false;
      }
    }
    if (in_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t put = write(in_fd, input.data() + written, input.size() - written);
      if (put > 0) written += static_cast<size_t>(put);
      if (put < 0 || written == input.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
  }
  result.streams_ended = !out_open && !err_open;
  if (in_fd >= 0) close(in_fd);
  close(out[0]);
  close(err[0]);
  int raw = 0;
  for (;;) {
    pid_t done = waitpid(child, &raw, WNOHANG);
    if (done == child) break;
    // The deadline is checked after waitpid, so a program that has already ended keeps its status
    // even when the streams used up all the time.
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(child, SIGKILL);
      waitpid(child, &raw, 0);
      return result;
    }
    usleep(5000);
  }
  if (WIFEXITED(raw)) result.status = ExitStatus{.exited = true, .code = WEXITSTATUS(raw)};
  if (WIFSIGNALED(raw)) result.status = ExitStatus{.exited = false, .code = WTERMSIG(raw)};
  return result;
}

}  // namespace murvex::testing
