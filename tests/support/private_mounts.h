// Real file systems mounted for a test, seen by the test process and its children only.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace murvex::testing {

// Why mounts cannot be made here ("" when they can): they need root and a mount namespace. The
// first call moves the test process into a mount namespace of its own, so that nothing else on the
// machine sees what the tests mount.
std::string PrivateMountsUnavailable();

// A file system mounted on a fresh directory for as long as the object lives.
class PrivateMount {
 public:
  // e.g. PrivateMount("tmpfs", "size=8m")
  PrivateMount(const std::string& type, const std::string& options);
  ~PrivateMount();
  PrivateMount(const PrivateMount&) = delete;
  PrivateMount& operator=(const PrivateMount&) = delete;

  // Empty when mounted; otherwise why not.
  const std::string& Error() const { return error_; }
  const std::string& Path() const { return path_; }

 protected:
  PrivateMount() = default;
  bool MakeDirectory(std::string name_template = "/tmp/murvex-mount-XXXXXX");
  std::string error_;
  std::string path_;
  bool mounted_ = false;
};

// `source` (a folder) mounted again on a fresh directory made from `name_template` (mkdtemp's
// "...XXXXXX"), for as long as the object lives.
class BindMount : public PrivateMount {
 public:
  BindMount(const std::string& source, std::string name_template);
};

// A FUSE file system whose server never answers: every question about it waits, as on a network
// mount whose server went away, but a killed asker goes at once (its question was never taken).
// Ending the object lets the waiting questions fail.
class HungMount : public PrivateMount {
 public:
  HungMount();
  ~HungMount();

 private:
  int fuse_fd_ = -1;
};

// A FUSE file system whose server takes every question and never answers it: whoever asks stays
// in the kernel, even after SIGKILL, until the server goes, as with a hard network mount whose
// server went away. Ending the object lets them go.
class StuckMount : public PrivateMount {
 public:
  StuckMount();
  ~StuckMount();

  // How many questions (statfs, lookups: what a caller asks, not the kernel's own handshake,
  // interrupts and forgets) the server has taken so far: each leaves its caller stuck.
  int Questions() const { return questions_.load(); }
  // How many of them their askers have given up on (the kernel tells the server of a killed one).
  int GivenUp() const { return given_up_.load(); }
  // Waits until more than `count` questions have come, or `patience` has passed; true if they came.
  bool WaitForMoreThan(int count, std::chrono::milliseconds patience) const;

 private:
  void Serve();
  void Abort();
  std::atomic<int> questions_{0};
  std::atomic<int> given_up_{0};
  int fuse_fd_ = -1;
  std::string connection_;  // the connection's number in the FUSE control file system
  int stop_[2] = {-1, -1};
  std::thread server_;
};

}  // namespace murvex::testing
