#include "platform/posix/drive_watcher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/streams/bounded_child.h"

namespace murvex {

namespace {

// The child's descriptor for questions and answers.
constexpr int kChildSocket = 3;

// One answer, as the child sends it.
struct Reply {
  uint64_t ok;  // 0: the path could not be read (gone with its file system)
  uint64_t device;
  uint64_t block_size;
  uint64_t blocks;
  uint64_t available_blocks;
};

// In the child: answers each question byte until the socket closes. Nothing of the caller's stays
// open, so a child that hangs in a dead mount holds no terminal or pipe of whoever ran the program.
[[noreturn]] void AnswerQuestions(int socket_fd, const std::string& path) {
  // Killed when the program ends, whatever way: a child held in a dead mount's kernel call then
  // ends as soon as the kernel lets it go.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The program's handlers are not the asker's: they would hand back a terminal it does not hold,
  // and wake a wait it does not have (a resize reaches the whole foreground job).
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    sigaction(signal_number, &plain, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (LetGoOfDescriptorsBut(socket_fd) != kChildSocket) _exit(1);
  char question = 0;
  while (recv(kChildSocket, &question, 1, 0) == 1) {
    Reply reply{};
    struct stat where {};
    struct statvfs status {};
    if (stat(path.c_str(), &where) == 0 && statvfs(path.c_str(), &status) == 0) {
      reply = Reply{.ok = 1,
                    .device = where.st_dev,
                    .block_size = status.f_frsize,
                    .blocks = status.f_blocks,
                    .available_blocks = status.f_bavail};
    }
    if (send(kChildSocket, &reply, sizeof reply, MSG_NOSIGNAL) != sizeof reply) break;
  }
  _exit(0);
}

}  // namespace

DriveWatcher::~DriveWatcher() { End(asked_); }

bool DriveWatcher::Start(const std::string& path) {
  if (path.empty() || socket_ >= 0) return false;
  int sockets[2];
  // Messages keep each answer whole; the parent's end never blocks.
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) return false;
  // A full fork, never vfork or a thread: either would keep the program waiting on a dead mount.
  const pid_t child = fork();
  if (child == 0) {
    close(sockets[0]);
    AnswerQuestions(sockets[1], path);
  }
  close(sockets[1]);
  if (child < 0) {
    close(sockets[0]);
    return false;
  }
  child_ = child;
  socket_ = sockets[0];
  fcntl(socket_, F_SETFL, fcntl(socket_, F_GETFL) | O_NONBLOCK);
  return true;
}

void DriveWatcher::Ask(uint64_t now_ms) {
  if (socket_ < 0 || asked_) return;
  const char question = '?';
  if (send(socket_, &question, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) return;
  asked_ = true;
  asked_at_ms_ = now_ms;
}

WatchedDriveAnswer DriveWatcher::Take(uint64_t now_ms, int timeout_ms) {
  using Kind = WatchedDriveAnswer::Kind;
  if (socket_ < 0 || !asked_) return {};
  Reply reply{};
  const ssize_t got = recv(socket_, &reply, sizeof reply, MSG_DONTWAIT);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
    if (now_ms < asked_at_ms_ + static_cast<uint64_t>(timeout_ms)) return {};
    End(true);
    return {.kind = Kind::NotAnswering, .answer = {}};
  }
  asked_ = false;
  // The child is gone (its socket closed) or sent something else: it answers no more.
  if (got != static_cast<ssize_t>(sizeof reply)) {
    End(true);
    return {.kind = Kind::NotAnswering, .answer = {}};
  }
  if (reply.ok == 0 || (device_known_ && reply.device != device_)) {
    End(false);
    return {.kind = Kind::Removed, .answer = {}};
  }
  device_known_ = true;
  device_ = reply.device;
  // More available than there is (seen on FUSE and network mounts) is all of it free.
  return {.kind = Kind::Answered,
          .answer = DiskAnswer{.SectorsPerCluster = 1,
                               .FreeClusters = std::min(reply.available_blocks, reply.blocks),
                               .BytesPerSector = reply.block_size,
                               .TotalClusters = reply.blocks}};
}

void DriveWatcher::End(bool hung) {
  if (socket_ >= 0) {
    close(socket_);
    socket_ = -1;
  }
  asked_ = false;
  if (child_ <= 0) return;
  kill(child_, SIGKILL);
  // An idle child waits for a question and ends at once. One held by a dead mount ends when the
  // kernel lets it go: not waited for, it is collected by whoever adopts it at the program's end.
  waitpid(child_, nullptr, hung ? WNOHANG : 0);
  child_ = -1;
}

}  // namespace murvex
