// A file system of one empty directory whose statfs answers are given on the command line: how
// the tests make a drive that answers oddly (more free than total, sizes past 64 bits, a first
// answer and then failures). The test mounts /dev/fuse itself and hands the descriptor over as
// /dev/fd/N, so the mount exists before this program runs.
//
//   odd_statfs_fs BLOCK_SIZE BLOCKS AVAILABLE GOOD_ANSWERS CALLS_LOG /dev/fd/N
//
// GOOD_ANSWERS statfs calls are answered; every later one fails with EIO (-1: none fails). Each
// call adds one byte to the file CALLS_LOG, so the test can tell how often it was asked.
#define FUSE_USE_VERSION 31
#include <fuse.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Answer {
  unsigned long block_size = 0;
  unsigned long long blocks = 0;
  unsigned long long available = 0;
  long good_answers = -1;
};
Answer Chosen;
std::atomic<long> Answered{0};
const char* CallsLog = nullptr;

int GetAttr(const char* path, struct stat* status, struct fuse_file_info*) {
  if (std::strcmp(path, "/") != 0) return -ENOENT;
  *status = {};
  status->st_mode = S_IFDIR | 0755;
  status->st_nlink = 2;
  return 0;
}

int StatFs(const char*, struct statvfs* status) {
  if (std::FILE* log = std::fopen(CallsLog, "a")) {
    std::fputc('.', log);
    std::fclose(log);
  }
  if (Chosen.good_answers >= 0 && Answered.fetch_add(1) >= Chosen.good_answers) return -EIO;
  *status = {};
  status->f_bsize = Chosen.block_size;
  status->f_frsize = Chosen.block_size;
  status->f_blocks = Chosen.blocks;
  status->f_bfree = Chosen.available;
  status->f_bavail = Chosen.available;
  status->f_namemax = 255;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s BLOCK_SIZE BLOCKS AVAILABLE GOOD_ANSWERS CALLS_LOG /dev/fd/N\n",
                 argv[0]);
    return 2;
  }
  Chosen.block_size = std::strtoul(argv[1], nullptr, 0);
  Chosen.blocks = std::strtoull(argv[2], nullptr, 0);
  Chosen.available = std::strtoull(argv[3], nullptr, 0);
  Chosen.good_answers = std::strtol(argv[4], nullptr, 0);
  CallsLog = argv[5];

  fuse_operations operations{};
  operations.getattr = GetAttr;
  operations.statfs = StatFs;
  // In the foreground, on one thread: the test owns the process and ends it.
  std::string name = argv[0];
  std::string foreground = "-f";
  std::string single = "-s";
  std::string mount_point = argv[6];
  char* fuse_argv[] = {name.data(), foreground.data(), single.data(), mount_point.data(), nullptr};
  return fuse_main(4, fuse_argv, &operations, nullptr);
}
