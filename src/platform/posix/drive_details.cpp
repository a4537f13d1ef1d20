#include "platform/posix/drive_details.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace murvex {

namespace {

// What the child sends: the figures, then the three texts of the mount, each a length and its
// bytes.
struct Figures {
  uint64_t block_size;
  uint64_t blocks;
  uint64_t free_blocks;
  uint64_t available_blocks;
  uint64_t inodes;
  uint64_t free_inodes;
  uint32_t text_lengths[3];
};
// A mount's texts longer than this (none is) are cut.
constexpr uint32_t kLongestText = 4096;

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool ReadBefore(int fd, char* out, size_t size, int64_t deadline_ms) {
  size_t got = 0;
  while (got < size) {
    const int64_t left_ms = deadline_ms - NowMs();
    if (left_ms <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left_ms));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    const ssize_t count = read(fd, out + got, size - got);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    got += static_cast<size_t>(count);
  }
  return true;
}

// mountinfo writes a blank, tab, newline and backslash in a field as \ and three octal digits.
std::string Unescaped(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() &&
        std::all_of(field.begin() + static_cast<ptrdiff_t>(i) + 1,
                    field.begin() + static_cast<ptrdiff_t>(i) + 4,
                    [](char c) { return c >= '0' && c <= '7'; })) {
      out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// `mount_point` is `path` or one of the folders above it.
bool Holds(const std::string& mount_point, const std::string& path) {
  if (mount_point == "/") return !path.empty() && path[0] == '/';
  return path.starts_with(mount_point) &&
         (path.size() == mount_point.size() || path[mount_point.size()] == '/');
}

std::string ReadAll(const char* file_name) {
  std::ifstream file(file_name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// In the child: statvfs, and the mount found through the path's device. The caller's descriptors
// are let go first, as the free-space service's child does, so that a child that hangs in a dead
// mount holds no terminal or pipe of whoever ran the program.
[[noreturn]] void AnswerInChild(const std::string& path, int answer_fd) {
  int answer = fcntl(answer_fd, F_DUPFD, 3);
  const int null_fd = open("/dev/null", O_RDWR);
  for (int fd = 0; fd <= 2; ++fd) {
    if (null_fd >= 0) {
      dup2(null_fd, fd);
    } else {
      close(fd);
    }
  }
  if (answer > 3 && dup2(answer, 3) == 3) answer = 3;
  if (answer == 3) close_range(4, ~0U, 0);
  struct statvfs status {};
  if (answer < 0 || statvfs(path.c_str(), &status) != 0) _exit(1);
  DriveDetails mount;
  struct stat file {};
  char canonical[PATH_MAX];
  if (stat(path.c_str(), &file) == 0 && realpath(path.c_str(), canonical) != nullptr) {
    FindMount(ReadAll("/proc/self/mountinfo"), canonical, file.st_dev, mount);
  }
  std::string texts[3] = {mount.type, mount.source, mount.mount_point};
  Figures figures{status.f_frsize,
                  status.f_blocks,
                  status.f_bfree,
                  status.f_bavail,
                  status.f_files,
                  status.f_ffree,
                  {}};
  std::string message;
  for (size_t i = 0; i < 3; ++i) {
    texts[i].resize(std::min<size_t>(texts[i].size(), kLongestText));
    figures.text_lengths[i] = static_cast<uint32_t>(texts[i].size());
  }
  message.append(reinterpret_cast<const char*>(&figures), sizeof figures);
  for (const std::string& text : texts) message += text;
  // The pipe holds far more than one answer: the write does not wait for the reader.
  const ssize_t written = write(answer, message.data(), message.size());
  _exit(written == static_cast<ssize_t>(message.size()) ? 0 : 1);
}

}  // namespace

bool FindMount(std::string_view text, const std::string& canonical_path, dev_t device,
               DriveDetails& details) {
  struct Line {
    bool same_device;
    std::string mount_point, type, source;
  };
  std::vector<Line> holding;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    // "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw,errors=continue"
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    const auto separator = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 5 || separator == fields.end() || fields.end() - separator < 3) continue;
    unsigned major_number = 0, minor_number = 0;
    if (std::sscanf(fields[2].c_str(), "%u:%u", &major_number, &minor_number) != 2) continue;
    Line found{makedev(major_number, minor_number) == device, Unescaped(fields[4]),
               Unescaped(*(separator + 1)), Unescaped(*(separator + 2))};
    if (Holds(found.mount_point, canonical_path)) holding.push_back(std::move(found));
  }
  const bool any_of_device =
      std::any_of(holding.begin(), holding.end(), [](const Line& l) { return l.same_device; });
  const Line* best = nullptr;
  for (const Line& line : holding) {
    if (any_of_device && !line.same_device) continue;
    if (best == nullptr || line.mount_point.size() >= best->mount_point.size()) best = &line;
  }
  if (best == nullptr) return false;
  details.type = best->type;
  details.source = best->source;
  details.mount_point = best->mount_point;
  return true;
}

DriveDetails QueryDriveDetailsAt(const std::string& path, int timeout_ms) {
  DriveDetails details;
  details.answer.SectorsPerCluster = kRejectedDrive;
  if (path.empty()) return details;
  const int64_t deadline_ms = NowMs() + timeout_ms;
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return details;
  // A full fork, as for the free-space service: a mount that never answers holds up the child.
  const pid_t child = fork();
  if (child == 0) AnswerInChild(path, pipe_fds[1]);
  close(pipe_fds[1]);
  if (child < 0) {
    close(pipe_fds[0]);
    return details;
  }
  Figures figures{};
  bool answered =
      ReadBefore(pipe_fds[0], reinterpret_cast<char*>(&figures), sizeof figures, deadline_ms);
  std::string texts[3];
  for (size_t i = 0; i < 3 && answered; ++i) {
    texts[i].resize(std::min(figures.text_lengths[i], kLongestText));
    answered = ReadBefore(pipe_fds[0], texts[i].data(), texts[i].size(), deadline_ms);
  }
  const bool late = !answered && NowMs() >= deadline_ms;
  close(pipe_fds[0]);
  if (late) {
    // One that did not answer in time may hang in a dead mount's kernel call: it is left to end
    // when the kernel lets it go.
    kill(child, SIGKILL);
    waitpid(child, nullptr, WNOHANG);
    return details;
  }
  // It answered, or closed the pipe as it failed: it is exiting, and is reaped now, so that no
  // child is left behind.
  waitpid(child, nullptr, 0);
  if (!answered) return details;
  details.answer = DiskAnswer{.SectorsPerCluster = 1,
                              .FreeClusters = std::min(figures.available_blocks, figures.blocks),
                              .BytesPerSector = figures.block_size,
                              .TotalClusters = figures.blocks};
  details.known = true;
  const uint64_t reserved_blocks = figures.free_blocks > figures.available_blocks
                                       ? figures.free_blocks - figures.available_blocks
                                       : 0;
  if (__builtin_mul_overflow(reserved_blocks, figures.block_size, &details.reserved_bytes)) {
    details.reserved_bytes = UINT64_MAX;
  }
  details.has_inodes = figures.inodes != 0;
  details.inodes = figures.inodes;
  details.free_inodes = std::min(figures.free_inodes, figures.inodes);
  details.type = texts[0];
  details.source = texts[1];
  details.mount_point = texts[2];
  return details;
}

}  // namespace murvex
