#include "platform/snapshot/snapshot_writer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace murvex {

namespace {

// What comes before a question's path and bytes. No work: let go of the descriptors.
struct Question {
  WriterWork work;
  uint64_t path_size;
  uint64_t bytes_size;
};

// All of `size` bytes, or false when the socket closed or failed.
bool ReceiveAll(int fd, char* out, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t count = recv(fd, out + got, size - got, 0);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    got += static_cast<size_t>(count);
  }
  return true;
}

bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t count = send(fd, data, size, MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    data += count;
    size -= static_cast<size_t>(count);
  }
  return true;
}

// On the program's side, whose end does not block: false when the deadline came first or the
// child is gone (`gone` then set).
bool SendBefore(int fd, const char* data, size_t size, int64_t deadline_ms, bool& gone) {
  while (size > 0) {
    const ssize_t count = send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (count > 0) {
      data += count;
      size -= static_cast<size_t>(count);
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const int64_t left_ms = deadline_ms - MonotonicNowMs();
      if (left_ms <= 0) return false;
      pollfd ready{fd, POLLOUT, 0};
      poll(&ready, 1, static_cast<int>(left_ms));
      continue;
    }
    gone = true;
    return false;
  }
  return true;
}

// In the child: each question's work, answered, until the program closes the socket.
[[noreturn]] void AnswerQuestions(int socket_fd) {
  while (true) {
    Question question{};
    if (!ReceiveAll(socket_fd, reinterpret_cast<char*>(&question), sizeof question)) _exit(0);
    std::string path(question.path_size, '\0');
    std::string bytes(question.bytes_size, '\0');
    if (!ReceiveAll(socket_fd, path.data(), path.size()) ||
        !ReceiveAll(socket_fd, bytes.data(), bytes.size())) {
      _exit(0);
    }
    std::string answer;
    if (question.work == nullptr) {
      socket_fd = LetGoOfDescriptorsBut(socket_fd);
      if (socket_fd < 0) _exit(1);
    } else {
      answer = question.work(path, bytes);
    }
    const uint64_t size = answer.size();
    if (!SendAll(socket_fd, reinterpret_cast<const char*>(&size), sizeof size) ||
        !SendAll(socket_fd, answer.data(), answer.size())) {
      _exit(0);
    }
  }
}

}  // namespace

bool SnapshotWriter::Start() {
  int sockets[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return false;
  const pid_t program = getpid();
  // A full fork, never vfork or a thread: either would keep the program waiting on a dead mount.
  const pid_t child = fork();
  if (child == 0) {
    close(sockets[0]);
    // It goes when the program goes, whatever way: the picture the program wrote last is the one
    // that stays. The program may have gone before that line.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != program) _exit(1);
    int socket_fd = sockets[1];
    if (let_go_) socket_fd = LetGoOfDescriptorsBut(socket_fd);
    if (socket_fd < 0) _exit(1);
    in_the_child_();
    AnswerQuestions(socket_fd);
  }
  const int saved = errno;
  close(sockets[1]);
  if (child < 0) {
    close(sockets[0]);
    errno = saved;
    return false;
  }
  fcntl(sockets[0], F_SETFL, fcntl(sockets[0], F_GETFL) | O_NONBLOCK);
  socket_ = sockets[0];
  child_ = child;
  owner_ = program;
  return true;
}

ChildAnswer SnapshotWriter::Ask(WriterWork work, const std::string& path, std::string_view bytes,
                                int timeout_ms) {
  ChildAnswer answer;
  const int64_t deadline_ms = MonotonicNowMs() + timeout_ms;
  if (child_ > 0 && owner_ != getpid()) {
    // A copy of the program made by fork: the child is the other copy's.
    close(socket_);
    socket_ = -1;
    child_ = -1;
  }
  if (child_ <= 0 && !Start()) {
    answer.error = errno;
    return answer;
  }
  const Question question{.work = work, .path_size = path.size(), .bytes_size = bytes.size()};
  bool gone = false;
  uint64_t size = 0;
  std::string reply;
  const bool asked = SendBefore(socket_, reinterpret_cast<const char*>(&question), sizeof question,
                                deadline_ms, gone) &&
                     SendBefore(socket_, path.data(), path.size(), deadline_ms, gone) &&
                     SendBefore(socket_, bytes.data(), bytes.size(), deadline_ms, gone);
  bool answered =
      asked && ReadExactlyBefore(socket_, reinterpret_cast<char*>(&size), sizeof size, deadline_ms);
  if (answered) {
    reply.resize(size);
    answered = ReadExactlyBefore(socket_, reply.data(), reply.size(), deadline_ms);
  }
  if (answered) {
    answer.outcome = ChildAnswer::Outcome::kAnswered;
    answer.bytes = std::move(reply);
    return answer;
  }
  // A closed socket is a child that died (killed half way): no answer, but at once.
  pollfd closed{socket_, POLLIN, 0};
  if (gone || (poll(&closed, 1, 0) == 1 && recv(socket_, &size, 1, MSG_PEEK | MSG_DONTWAIT) == 0)) {
    End();
    answer.error = EIO;
    return answer;
  }
  GiveUp();
  answer.outcome = ChildAnswer::Outcome::kTimedOut;
  return answer;
}

ChildAnswer SnapshotWriter::LetGoOfDescriptors(int timeout_ms) {
  let_go_ = true;
  if (child_ <= 0 || owner_ != getpid()) {
    // The next child starts without them.
    ChildAnswer done;
    done.outcome = ChildAnswer::Outcome::kAnswered;
    return done;
  }
  return Ask(nullptr, {}, {}, timeout_ms);
}

void SnapshotWriter::GiveUp() {
  close(socket_);
  socket_ = -1;
  // Stuck in the kernel, where even SIGKILL waits: whoever adopts it later collects it.
  AbandonChild(child_);
  child_ = -1;
}

void SnapshotWriter::End() {
  if (child_ <= 0) return;
  close(socket_);
  socket_ = -1;
  if (owner_ == getpid()) {
    // Idle, waiting for a question: it ends at once.
    kill(child_, SIGKILL);
    while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  child_ = -1;
}

}  // namespace murvex
