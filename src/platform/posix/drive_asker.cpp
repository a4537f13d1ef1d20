#include "platform/posix/drive_asker.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <utility>

namespace murvex {

namespace {

// One answer as the child sends it: the figures, then `path_length` bytes of the canonical path.
struct Reply {
  int32_t error;  // 0: answered
  uint32_t has_mount_id;
  uint64_t device_major;
  uint64_t device_minor;
  uint64_t mount_id;
  uint64_t block_size;
  uint64_t blocks;
  uint64_t free_blocks;
  uint64_t available_blocks;
  uint64_t inodes;
  uint64_t free_inodes;
  uint64_t path_length;
  char path[PATH_MAX];
};
constexpr size_t kReplyHead = offsetof(Reply, path);

// What the child is given, at the bottom of its own stack's mapping.
struct ChildArgs {
  int socket_fd;
  char path[PATH_MAX];
};
constexpr size_t kRegionBytes = 64 * 1024;

// The child runs in the program's memory, beside the program's threads but not one of them: it
// may use no C library function that keeps state (errno, locks, the allocator), and so makes its
// kernel calls itself. Elsewhere the child is a forked copy.
#if defined(__x86_64__) || defined(__aarch64__)
constexpr bool kSharesMemory = true;
#define MURVEX_CHILD_CODE \
  __attribute__((no_sanitize("address", "undefined"), no_stack_protector, noinline))
#else
constexpr bool kSharesMemory = true;
#define MURVEX_CHILD_CODE
#endif

// A kernel call that sets no errno: the result, or minus the error.
MURVEX_CHILD_CODE long Kernel(long number, long a = 0, long b = 0, long c = 0, long d = 0,
                              long e = 0, long f = 0) {
#if defined(__x86_64__)
  long result;
  register long r10 asm("r10") = d;
  register long r8 asm("r8") = e;
  register long r9 asm("r9") = f;
  asm volatile("syscall"
               : "=a"(result)
               : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8), "r"(r9)
               : "rcx", "r11", "memory");
  return result;
#elif defined(__aarch64__)
  register long x8 asm("x8") = number;
  register long x0 asm("x0") = a;
  register long x1 asm("x1") = b;
  register long x2 asm("x2") = c;
  register long x3 asm("x3") = d;
  register long x4 asm("x4") = e;
  register long x5 asm("x5") = f;
  asm volatile("svc 0"
               : "+r"(x0)
               : "r"(x8), "r"(x1), "r"(x2), "r"(x3), "r"(x4), "r"(x5)
               : "memory");
  return x0;
#else
  const long result = syscall(number, a, b, c, d, e, f);
  return result < 0 ? -errno : result;
#endif
}

// One look at `path`: statfs first, as the question most likely to hang, then the device and
// the mount through the same descriptor, and the path as the kernel resolved it.
MURVEX_CHILD_CODE void Look(const char* path, Reply& reply) {
  reply.error = 0;
  reply.has_mount_id = 0;
  reply.path_length = 0;
  const long fd = Kernel(SYS_openat, AT_FDCWD, reinterpret_cast<long>(path), O_PATH | O_CLOEXEC);
  if (fd < 0) {
    reply.error = static_cast<int32_t>(-fd);
    return;
  }
  struct statfs figures;
  long result = Kernel(SYS_fstatfs, fd, reinterpret_cast<long>(&figures));
  struct statx where;
  if (result == 0) {
    result = Kernel(SYS_statx, fd, reinterpret_cast<long>(""), AT_EMPTY_PATH,
                    STATX_BASIC_STATS | STATX_MNT_ID, reinterpret_cast<long>(&where));
  }
  if (result != 0) {
    reply.error = static_cast<int32_t>(-result);
    Kernel(SYS_close, fd);
    return;
  }
  reply.device_major = where.stx_dev_major;
  reply.device_minor = where.stx_dev_minor;
  reply.has_mount_id = (where.stx_mask & STATX_MNT_ID) != 0 ? 1 : 0;
  reply.mount_id = where.stx_mnt_id;
  reply.block_size = static_cast<uint64_t>(figures.f_frsize);
  reply.blocks = figures.f_blocks;
  reply.free_blocks = figures.f_bfree;
  reply.available_blocks = figures.f_bavail;
  reply.inodes = figures.f_files;
  reply.free_inodes = figures.f_ffree;
  // "/proc/self/fd/N": the kernel's own name for what the descriptor holds.
  char link[32] = "/proc/self/fd/";
  size_t at = 14;
  char digits[20];
  size_t count = 0;
  for (long n = fd; count == 0 || n > 0; n /= 10) digits[count++] = static_cast<char>('0' + n % 10);
  while (count > 0) link[at++] = digits[--count];
  link[at] = '\0';
  const long length = Kernel(SYS_readlinkat, AT_FDCWD, reinterpret_cast<long>(link),
                             reinterpret_cast<long>(reply.path), sizeof reply.path);
  if (length > 0) reply.path_length = static_cast<uint64_t>(length);
  Kernel(SYS_close, fd);
}

// The child: keeps nothing of the program's but its socket, and answers each question byte
// until the socket closes. It is killed when the program ends, whatever way, so that one held
// in a dead mount's kernel call ends as soon as the kernel lets it go.
MURVEX_CHILD_CODE int AnswerQuestions(void* argument) {
  ChildArgs& args = *static_cast<ChildArgs*>(argument);
  Kernel(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL);
  const long socket_fd = args.socket_fd;
  if (socket_fd > 0) Kernel(SYS_close_range, 0, socket_fd - 1, 0);
  Kernel(SYS_close_range, socket_fd + 1, ~0U, 0);
  Reply reply;
  char question = 0;
  while (Kernel(SYS_recvfrom, socket_fd, reinterpret_cast<long>(&question), 1, 0, 0, 0) == 1) {
    Look(args.path, reply);
    const long size = static_cast<long>(kReplyHead + reply.path_length);
    if (Kernel(SYS_sendto, socket_fd, reinterpret_cast<long>(&reply), size, MSG_NOSIGNAL, 0, 0) !=
        size) {
      break;
    }
  }
  return 0;
}

// What a child that looks once is given, and leaves, at the bottom of its stack's mapping.
struct OneLook {
  char path[PATH_MAX];
  Reply reply;
};

// The child of a single look: it lets go of every descriptor, looks, and ends. Its end is the
// answer's arrival: nothing needs sending, and nobody has to end it. Like the answering child it
// is killed if the program ends first.
MURVEX_CHILD_CODE int LookOnce(void* argument) {
  OneLook& one = *static_cast<OneLook*>(argument);
  Kernel(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL);
  Kernel(SYS_close_range, 0, ~0U, 0);
  Look(one.path, one.reply);
  return 0;
}

// Children given up on while they may still be in the kernel, each with a pidfd that the key
// waits watch, so that each is collected as soon as it has ended.
struct ExitingChild {
  pid_t pid;
  int pidfd;     // -1 when none could be had: collected at the next look
  void* region;  // its stack, let go of once it has ended
};
std::vector<ExitingChild>& ExitingChildren() {
  static std::vector<ExitingChild> children;
  return children;
}

DriveLook Failed(DriveLook::Outcome outcome, int error) {
  DriveLook look;
  look.outcome = outcome;
  look.error = error;
  return look;
}

DriveLook LookOf(const Reply& reply) {
  DriveLook look;
  if (reply.error != 0) {
    look.outcome = DriveLook::Outcome::kRefused;
    look.error = reply.error;
    return look;
  }
  look.outcome = DriveLook::Outcome::kAnswered;
  look.device =
      makedev(static_cast<unsigned>(reply.device_major), static_cast<unsigned>(reply.device_minor));
  look.has_mount_id = reply.has_mount_id != 0;
  look.mount_id = reply.mount_id;
  look.block_size = reply.block_size;
  look.blocks = reply.blocks;
  look.free_blocks = reply.free_blocks;
  look.available_blocks = reply.available_blocks;
  look.inodes = reply.inodes;
  look.free_inodes = reply.free_inodes;
  look.canonical_path.assign(reply.path, std::min<size_t>(reply.path_length, sizeof reply.path));
  return look;
}

// A child looking once at a path, as LookAtDrives waits for it.
struct LookingChild {
  pid_t pid = -1;
  int pidfd = -1;          // readable once the child has ended
  void* region = nullptr;  // its stack, the path and the answer
  size_t place = 0;        // in the caller's paths
};

// Starts the child of one look at `path`: 0, or the errno of what could not be had.
int StartLook(const std::string& path, LookingChild& child) {
  if (path.size() >= PATH_MAX || path.find('\0') != std::string::npos) return ENAMETOOLONG;
  void* region = mmap(nullptr, kRegionBytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (region == MAP_FAILED) return errno;
  auto* one = static_cast<OneLook*>(region);
  std::memcpy(one->path, path.c_str(), path.size() + 1);
  // As for the answering child: every signal held back from the start.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  int pidfd = -1;
  const pid_t pid = clone(LookOnce, static_cast<char*>(region) + kRegionBytes,
                          CLONE_VM | CLONE_PIDFD | SIGCHLD, one, &pidfd);
  const int error = errno;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (pid < 0) {
    munmap(region, kRegionBytes);
    return error;
  }
  child = LookingChild{.pid = pid, .pidfd = pidfd, .region = region, .place = child.place};
  return 0;
}

// The look of a child that has ended, collected.
DriveLook FinishLook(const LookingChild& child) {
  int status = 0;
  pid_t ended = 0;
  do {
    ended = waitpid(child.pid, &status, 0);
  } while (ended < 0 && errno == EINTR);
  // Killed, or it could not be collected: its answer may be half written.
  DriveLook look = ended == child.pid && WIFEXITED(status) && WEXITSTATUS(status) == 0
                       ? LookOf(static_cast<const OneLook*>(child.region)->reply)
                       : Failed(DriveLook::Outcome::kCouldNotAsk, EIO);
  close(child.pidfd);
  munmap(child.region, kRegionBytes);
  return look;
}

// A child that did not answer in time: killed, and collected once the kernel lets it end.
void GiveUpOn(const LookingChild& child) {
  kill(child.pid, SIGKILL);
  if (waitpid(child.pid, nullptr, WNOHANG) == child.pid) {
    close(child.pidfd);
    munmap(child.region, kRegionBytes);
    return;
  }
  ExitingChildren().push_back(ExitingChild{child.pid, child.pidfd, child.region});
}

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

DriveAsker::DriveAsker(DriveAsker&& other) noexcept
    : socket_(std::exchange(other.socket_, -1)),
      child_(std::exchange(other.child_, -1)),
      region_(std::exchange(other.region_, nullptr)),
      question_out_(std::exchange(other.question_out_, false)) {}

int DriveAsker::Start(const std::string& path) {
  if (child_ > 0) return EBUSY;
  if (path.size() >= PATH_MAX || path.find('\0') != std::string::npos) return ENAMETOOLONG;
  int sockets[2];
  // Messages keep each answer whole; the program's end never blocks.
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) return errno;
  void* region = mmap(nullptr, kRegionBytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (region == MAP_FAILED) {
    const int error = errno;
    close(sockets[0]);
    close(sockets[1]);
    return error;
  }
  auto* args = static_cast<ChildArgs*>(region);
  args->socket_fd = sockets[1];
  std::memcpy(args->path, path.c_str(), path.size() + 1);
  // The child starts with every signal held back: the program's handlers are not the child's
  // (it shares their memory), and it waits for nothing but its questions and the kernel.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  pid_t child = -1;
  if constexpr (kSharesMemory) {
    // Not vfork (the program would wait with the child) nor a thread (a thread stuck in a dead
    // mount keeps the program from ending): a process of its own in the same memory.
    child =
        clone(AnswerQuestions, static_cast<char*>(region) + kRegionBytes, CLONE_VM | SIGCHLD, args);
  } else {
    child = fork();
    if (child == 0) _exit(AnswerQuestions(args));
  }
  const int error = errno;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  close(sockets[1]);
  if (child < 0) {
    close(sockets[0]);
    munmap(region, kRegionBytes);
    return error;
  }
  socket_ = sockets[0];
  child_ = child;
  region_ = region;
  question_out_ = false;
  fcntl(socket_, F_SETFL, fcntl(socket_, F_GETFL) | O_NONBLOCK);
  return 0;
}

bool DriveAsker::Ask() {
  if (socket_ < 0) return false;
  if (question_out_) return true;
  const char question = '?';
  if (send(socket_, &question, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) return false;
  question_out_ = true;
  return true;
}

DriveAsker::Reading DriveAsker::Read(DriveLook& look) {
  if (socket_ < 0) return Reading::kGone;
  Reply reply;
  const ssize_t got = recv(socket_, &reply, sizeof reply, MSG_DONTWAIT);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
    return Reading::kNothingYet;
  }
  // The child is gone, or sent what it never sends: either way it is not stuck in the kernel.
  if (got < static_cast<ssize_t>(kReplyHead) || reply.path_length > sizeof reply.path ||
      static_cast<size_t>(got) != kReplyHead + reply.path_length) {
    question_out_ = false;
    return Reading::kGone;
  }
  question_out_ = false;
  look = LookOf(reply);
  return Reading::kAnswer;
}

void DriveAsker::End() {
  if (socket_ >= 0) {
    close(socket_);
    socket_ = -1;
  }
  if (child_ <= 0) return;
  kill(child_, SIGKILL);
  // An idle child waits for a question and dies at once. One with a question out may be held by
  // a dead mount until the kernel lets it go: it is not waited for, and its memory stays its own.
  pid_t ended = 0;
  do {
    ended = waitpid(child_, nullptr, question_out_ ? WNOHANG : 0);
  } while (ended < 0 && errno == EINTR);
  if (ended == child_ || ended < 0) {
    munmap(region_, kRegionBytes);
  } else {
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child_, 0));
    if (pidfd >= 0) fcntl(pidfd, F_SETFD, FD_CLOEXEC);
    ExitingChildren().push_back(ExitingChild{child_, pidfd, region_});
  }
  child_ = -1;
  region_ = nullptr;
  question_out_ = false;
}

std::vector<DriveLook> LookAtDrives(const std::vector<std::string>& paths, int timeout_ms) {
  const int64_t deadline_ms = NowMs() + timeout_ms;
  std::vector<DriveLook> looks(paths.size());
  // Each distinct path once, by its first place in `paths`.
  std::map<std::string, size_t> first;
  std::vector<LookingChild> children;
  children.reserve(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    if (paths[i].empty()) {
      looks[i] = Failed(DriveLook::Outcome::kRefused, ENOENT);
      continue;
    }
    if (!first.emplace(paths[i], i).second) continue;
    LookingChild child{.place = i};
    const int error = StartLook(paths[i], child);
    if (error != 0) {
      looks[i] = Failed(DriveLook::Outcome::kCouldNotAsk, error);
      continue;
    }
    children.push_back(child);
  }
  while (!children.empty()) {
    const int64_t left_ms = deadline_ms - NowMs();
    if (left_ms <= 0) break;
    std::vector<pollfd> ready;
    for (const LookingChild& child : children) ready.push_back({child.pidfd, POLLIN, 0});
    const int polled = poll(ready.data(), ready.size(), static_cast<int>(left_ms));
    if (polled < 0 && errno != EINTR) break;
    size_t kept = 0;
    for (size_t c = 0; c < children.size(); ++c) {
      if (polled > 0 && ready[c].revents != 0) {
        looks[children[c].place] = FinishLook(children[c]);
      } else {
        children[kept++] = children[c];
      }
    }
    children.resize(kept);
  }
  for (const LookingChild& child : children) {
    looks[child.place] = Failed(DriveLook::Outcome::kNoAnswer, 0);
    GiveUpOn(child);
  }
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!paths[i].empty()) looks[i] = looks[first.at(paths[i])];
  }
  return looks;
}

std::vector<int> ExitingChildDescriptors() {
  std::vector<int> fds;
  for (const ExitingChild& child : ExitingChildren()) {
    if (child.pidfd >= 0) fds.push_back(child.pidfd);
  }
  return fds;
}

void CollectExitedChildren() {
  std::erase_if(ExitingChildren(), [](const ExitingChild& child) {
    if (waitpid(child.pid, nullptr, WNOHANG) == 0) return false;
    if (child.pidfd >= 0) close(child.pidfd);
    munmap(child.region, kRegionBytes);
    return true;
  });
}

}  // namespace murvex
