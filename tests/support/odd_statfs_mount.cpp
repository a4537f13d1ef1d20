#include "support/odd_statfs_mount.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>

namespace murvex::testing {

OddStatfsMount::OddStatfsMount(const StatfsAnswer& answer) {
  if (!MakeDirectory()) return;
  fuse_fd_ = open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fuse_fd_ < 0) {
    error_ = std::string("/dev/fuse: ") + std::strerror(errno);
    return;
  }
  // Mounted here, so it exists once the constructor returns; the server answers on the
  // descriptor, which libfuse takes as /dev/fd/N.
  const std::string options =
      "fd=" + std::to_string(fuse_fd_) + ",rootmode=40000,user_id=0,group_id=0";
  if (mount("murvex-odd", path_.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    error_ = std::string("mount fuse: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
  calls_log_ = path_ + "-statfs-calls";
  const std::string arguments[] = {MURVEX_ODD_STATFS_FS,
                                   std::to_string(answer.block_size),
                                   std::to_string(answer.blocks),
                                   std::to_string(answer.available),
                                   std::to_string(answer.good_answers),
                                   calls_log_,
                                   "/dev/fd/" + std::to_string(fuse_fd_)};
  server_ = fork();
  if (server_ == 0) {
    fcntl(fuse_fd_, F_SETFD, 0);  // the one descriptor the server needs
    char* argv[std::size(arguments) + 1] = {};
    for (size_t i = 0; i < std::size(arguments); ++i) {
      argv[i] = const_cast<char*>(arguments[i].c_str());
    }
    execv(argv[0], argv);
    _exit(127);
  }
  if (server_ < 0) error_ = std::string("fork: ") + std::strerror(errno);
}

OddStatfsMount::~OddStatfsMount() {
  // The mount goes first, then the server, then the connection: nothing waits on it any more.
  if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  mounted_ = false;
  if (server_ > 0) {
    kill(server_, SIGTERM);
    // libfuse ends its loop on SIGTERM; one that does not within seconds is killed.
    for (int tries = 0; tries < 500 && waitpid(server_, nullptr, WNOHANG) == 0; ++tries) {
      usleep(10000);
    }
    kill(server_, SIGKILL);
    waitpid(server_, nullptr, 0);
  }
  if (fuse_fd_ >= 0) close(fuse_fd_);
  if (!calls_log_.empty()) unlink(calls_log_.c_str());
}

int OddStatfsMount::StatfsCalls() const {
  struct stat status {};
  if (stat(calls_log_.c_str(), &status) != 0) return 0;
  return static_cast<int>(status.st_size);
}

}  // namespace murvex::testing
