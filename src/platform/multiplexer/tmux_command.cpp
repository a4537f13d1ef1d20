#include "platform/multiplexer/tmux_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

extern char** environ;

namespace murvex {

namespace {

// How long a watch that was told to end may take to end.
constexpr int kStopBoundMs = 500;

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Reads `fd` to its end before `deadline_ms`; false when the time ran out first, or the answer
// grew past kLongestTmuxAnswer: no answer of tmux is that long, so it is garbage.
bool ReadToEnd(int fd, int64_t deadline_ms, std::string& out) {
  char buffer[1024];
  for (;;) {
    const int64_t left_ms = deadline_ms - NowMs();
    if (left_ms <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left_ms));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return true;
    out.append(buffer, static_cast<size_t>(count));
    if (out.size() > kLongestTmuxAnswer) return false;
  }
}

// The child's exit status, waiting for it until `deadline_ms`; -1 when it had to be killed.
int EndOf(pid_t child, int64_t deadline_ms) {
  int status = 0;
  for (;;) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (ended < 0 && errno != EINTR) return -1;
    if (NowMs() >= deadline_ms) break;
    const timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
  }
  kill(child, SIGKILL);
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return -1;
}

// Spawns tmux with `stdin_fd` (-1: /dev/null) and `stdout_fd` as its standard input and output
// and /dev/null as its standard error, no other descriptor of ours.
bool SpawnTmux(const std::string& socket, const std::vector<std::string>& arguments, int stdin_fd,
               int stdout_fd, pid_t& child) {
  std::vector<std::string> words = {"tmux", "-S", socket};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The terminal stays ours: tmux reads and writes nothing of it.
  if (stdin_fd < 0) {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, stdin_fd, STDIN_FILENO);
  }
  posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // A watch that outlives a descriptor of ours must not hold it open.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  const int spawned = posix_spawnp(&child, "tmux", &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0;
}

}  // namespace

std::string TmuxSocketOf(const std::string& tmux_variable) {
  return tmux_variable.substr(0, tmux_variable.find(','));
}

bool RunTmuxCommand(const std::string& socket, const std::vector<std::string>& arguments,
                    int timeout_ms, std::string& answer) {
  answer.clear();
  if (socket.empty()) return false;
  const int64_t deadline_ms = NowMs() + timeout_ms;
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
  pid_t child = -1;
  const bool spawned = SpawnTmux(socket, arguments, -1, pipe_fds[1], child);
  close(pipe_fds[1]);
  if (!spawned) {
    close(pipe_fds[0]);
    return false;
  }
  const bool read_all = ReadToEnd(pipe_fds[0], deadline_ms, answer);
  close(pipe_fds[0]);
  const int status = EndOf(child, read_all ? deadline_ms : NowMs());
  if (read_all && status == 0) return true;
  answer.clear();
  return false;
}

int TmuxWatch::Start(const std::string& socket, const std::vector<std::string>& arguments) {
  Stop();
  if (socket.empty()) return -1;
  int input[2];
  int output[2];
  if (pipe2(input, O_CLOEXEC) != 0) return -1;
  if (pipe2(output, O_CLOEXEC) != 0) {
    close(input[0]);
    close(input[1]);
    return -1;
  }
  std::vector<std::string> words = {"-C"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  pid_t child = -1;
  const bool spawned = SpawnTmux(socket, words, input[0], output[1], child);
  close(input[0]);
  close(output[1]);
  if (!spawned) {
    close(input[1]);
    close(output[0]);
    return -1;
  }
  fcntl(output[0], F_SETFL, fcntl(output[0], F_GETFL) | O_NONBLOCK);
  child_ = child;
  input_ = input[1];
  notices_ = output[0];
  return notices_;
}

bool TmuxWatch::Take(std::string& notices) {
  notices.clear();
  if (notices_ < 0) return false;
  char buffer[4096];
  // At most kLongestTmuxAnswer a call: a client that prints without end costs no more memory,
  // and the rest waits for the next call.
  while (notices.size() < kLongestTmuxAnswer) {
    const ssize_t count = read(notices_, buffer, sizeof buffer);
    if (count > 0) {
      notices.append(buffer, static_cast<size_t>(count));
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    // Its end: the server went, or the client was detached.
    Stop();
    return false;
  }
  return true;
}

void TmuxWatch::Stop() {
  if (notices_ >= 0) close(notices_);
  if (input_ >= 0) close(input_);
  notices_ = input_ = -1;
  if (child_ > 0) {
    // Its input closed, it ends of itself; one that does not within the bound is killed.
    EndOf(child_, NowMs() + kStopBoundMs);
    child_ = -1;
  }
}

}  // namespace murvex
