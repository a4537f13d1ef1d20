#include "support/private_mounts.h"

#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace murvex::testing {

std::string PrivateMountsUnavailable() {
  static const std::string why = []() -> std::string {
    if (geteuid() != 0) return "mounting a file system needs root";
    if (unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return std::string("making mounts private: ") + std::strerror(errno);
    }
    return "";
  }();
  return why;
}

bool PrivateMount::MakeDirectory(std::string name_template) {
  error_ = PrivateMountsUnavailable();
  if (!error_.empty()) return false;
  if (mkdtemp(name_template.data()) == nullptr) {
    error_ = std::string("mkdtemp: ") + std::strerror(errno);
    return false;
  }
  path_ = name_template;
  return true;
}

BindMount::BindMount(const std::string& source, std::string name_template) {
  if (!MakeDirectory(std::move(name_template))) return;
  if (mount(source.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    error_ = "bind mount " + source + ": " + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

PrivateMount::PrivateMount(const std::string& type, const std::string& options) {
  if (!MakeDirectory()) return;
  if (mount(type.c_str(), path_.c_str(), type.c_str(), MS_NOSUID | MS_NODEV, options.c_str()) !=
      0) {
    error_ = "mount " + type + ": " + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

PrivateMount::~PrivateMount() {
  if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  if (!path_.empty()) rmdir(path_.c_str());
}

HungMount::HungMount() {
  if (!MakeDirectory()) return;
  fuse_fd_ = open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fuse_fd_ < 0) {
    error_ = std::string("/dev/fuse: ") + std::strerror(errno);
    return;
  }
  // Nobody ever reads the requests from fuse_fd_: the file system never answers.
  std::string options = "fd=" + std::to_string(fuse_fd_) + ",rootmode=40000,user_id=0,group_id=0";
  if (mount("murvex-hung", path_.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    error_ = std::string("mount fuse: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

HungMount::~HungMount() {
  // Closing the server's end aborts the connection, so every waiting question fails at once and
  // the mount can go.
  if (fuse_fd_ >= 0) close(fuse_fd_);
}

StuckMount::StuckMount() {
  if (!MakeDirectory()) return;
  fuse_fd_ = open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fuse_fd_ < 0) {
    error_ = std::string("/dev/fuse: ") + std::strerror(errno);
    return;
  }
  if (pipe2(stop_, O_CLOEXEC) != 0) {
    error_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  std::string options = "fd=" + std::to_string(fuse_fd_) + ",rootmode=40000,user_id=0,group_id=0";
  if (mount("murvex-stuck", path_.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    error_ = std::string("mount fuse: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
  // The connection's number is the minor of the mount's device, as /proc/self/mountinfo gives it.
  std::ifstream mounts("/proc/self/mountinfo");
  for (std::string line; std::getline(mounts, line);) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    fields >> id >> parent >> device >> root >> point;
    if (point == path_ && device.find(':') != std::string::npos) {
      connection_ = device.substr(device.find(':') + 1);
    }
  }
  server_ = std::thread([this] { Serve(); });
}

// Aborts the connection through the FUSE control file system, which frees every asker even when
// one of them holds a copy of the server's descriptor (a child forked with it open).
void StuckMount::Abort() {
  if (connection_.empty()) return;
  char control[] = "/tmp/murvex-fusectl-XXXXXX";
  if (mkdtemp(control) == nullptr) return;
  if (mount("fusectl", control, "fusectl", 0, nullptr) == 0) {
    std::ofstream(std::string(control) + "/" + connection_ + "/abort") << "1";
    umount2(control, MNT_DETACH);
  }
  rmdir(control);
}

// Answers the kernel's opening handshake, so that questions reach the server, then takes each
// question off the queue and keeps it: a question taken can no longer be given up by its asker.
void StuckMount::Serve() {
  std::vector<char> request(FUSE_MIN_READ_BUFFER + 65536);
  for (;;) {
    pollfd ready[2] = {{fuse_fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (poll(ready, 2, -1) < 0 && errno != EINTR) return;
    if (ready[1].revents != 0) return;
    if (ready[0].revents == 0) continue;
    const ssize_t got = read(fuse_fd_, request.data(), request.size());
    if (got < static_cast<ssize_t>(sizeof(fuse_in_header))) {
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      return;
    }
    fuse_in_header header{};
    std::memcpy(&header, request.data(), sizeof header);
    if (header.opcode == FUSE_INTERRUPT) ++given_up_;
    if (header.opcode != FUSE_INIT) {
      // What the kernel sends on its own (an asker given up on, an inode let go) asks nothing.
      if (header.opcode != FUSE_INTERRUPT && header.opcode != FUSE_FORGET &&
          header.opcode != FUSE_BATCH_FORGET && header.opcode != FUSE_DESTROY) {
        ++questions_;
      }
      continue;
    }
    struct {
      fuse_out_header header;
      fuse_init_out init;
    } reply{};
    reply.header.len = sizeof reply;
    reply.header.unique = header.unique;
    reply.init.major = FUSE_KERNEL_VERSION;
    reply.init.minor = FUSE_KERNEL_MINOR_VERSION;
    reply.init.max_write = 4096;
    if (write(fuse_fd_, &reply, sizeof reply) != static_cast<ssize_t>(sizeof reply)) return;
  }
}

bool StuckMount::WaitForMoreThan(int count, std::chrono::milliseconds patience) const {
  const auto give_up = std::chrono::steady_clock::now() + patience;
  while (questions_.load() <= count) {
    if (std::chrono::steady_clock::now() >= give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

StuckMount::~StuckMount() {
  if (server_.joinable()) {
    [[maybe_unused]] ssize_t written = write(stop_[1], "s", 1);
    server_.join();
  }
  Abort();
  if (fuse_fd_ >= 0) close(fuse_fd_);
  for (int fd : stop_) {
    if (fd >= 0) close(fd);
  }
}

}  // namespace murvex::testing
