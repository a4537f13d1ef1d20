#include "support/private_mounts.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

bool PrivateMount::MakeDirectory() {
  error_ = PrivateMountsUnavailable();
  if (!error_.empty()) return false;
  char name[] = "/tmp/murvex-mount-XXXXXX";
  if (mkdtemp(name) == nullptr) {
    error_ = std::string("mkdtemp: ") + std::strerror(errno);
    return false;
  }
  path_ = name;
  return true;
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

}  // namespace murvex::testing
