#include "platform/posix/drive_details.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/streams/bounded_child.h"
#include "platform/streams/standard_streams.h"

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

// In the child: statvfs, and the mount found through the path's device, as one message. The
// child keeps none of the caller's descriptors, as the free-space service's does, so that one
// that hangs in a dead mount holds no terminal or pipe of whoever ran the program.
bool AnswerInChild(const std::string& path, int answer_fd) {
  struct statvfs status {};
  if (statvfs(path.c_str(), &status) != 0) return false;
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
  return WriteFully(answer_fd, message).empty();
}

// The figures and the three texts from the child's message; false unless it is whole.
bool ReadMessage(const std::string& message, Figures& figures, std::string (&texts)[3]) {
  if (message.size() < sizeof figures) return false;
  std::memcpy(&figures, message.data(), sizeof figures);
  size_t at = sizeof figures;
  for (size_t i = 0; i < 3; ++i) {
    const size_t length = figures.text_lengths[i];
    if (length > kLongestText || message.size() - at < length) return false;
    texts[i] = message.substr(at, length);
    at += length;
  }
  return at == message.size();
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
  // A child that did not answer in time is left to the kernel; one that failed gave no figures:
  // either way the drive is not known.
  const ChildAnswer answer = AskInAChildInParts(
      [&path](int answer_fd) { return AnswerInChild(path, answer_fd); }, timeout_ms,
      /*let_go_of_descriptors=*/true);
  Figures figures{};
  std::string texts[3];
  if (answer.outcome != ChildAnswer::Outcome::kAnswered ||
      !ReadMessage(answer.bytes, figures, texts)) {
    return details;
  }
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
