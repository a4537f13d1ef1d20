// A FUSE file system whose statfs answers the test chooses, served by the small program built
// beside the tests (tests/fuse/odd_statfs_fs.cpp): drives that answer as no healthy one does.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "support/private_mounts.h"

namespace murvex::testing {

struct StatfsAnswer {
  uint64_t block_size = 4096;  // f_bsize and f_frsize
  uint64_t blocks = 0;         // f_blocks
  uint64_t available = 0;      // f_bavail (and f_bfree)
  int good_answers = -1;       // statfs calls answered before every later one fails; -1: all
};

class OddStatfsMount : public PrivateMount {
 public:
  explicit OddStatfsMount(const StatfsAnswer& answer);
  ~OddStatfsMount();

  // How many statfs calls the file system has had.
  int StatfsCalls() const;

 private:
  std::string calls_log_;
  int fuse_fd_ = -1;
  pid_t server_ = -1;
};

}  // namespace murvex::testing
