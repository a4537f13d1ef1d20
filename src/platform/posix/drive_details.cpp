/*
 * Turns looks at drives into the listing's details. The paths are asked together through
 * LookAtDrives, then the mount table is read once and each look is joined with it. A look that
 * answered finds its mount by the kernel's mount number if it has one, and otherwise by the
 * deepest mount point above its resolved path. A look that did not answer keeps only its rejected
 * answer.
 */
#include "platform/posix/drive_details.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/drives/drive_table.h"
#include "platform/posix/free_space.h"
#include "platform/streams/whole_file.h"

namespace murvex {

namespace {

// `mount_point` is `path` or one of the folders above it.
bool Holds(const std::string& mount_point, const std::string& path) {
  // The rule below fails for the root: in "/home" the character after "/" is "h", not a slash.
  if (mount_point == "/") return !path.empty() && path[0] == '/';
  // The slash check keeps "/mnt/a" from holding "/mnt/ab", while "/mnt/a" and "/mnt/a/b" pass.
  return path.starts_with(mount_point) &&
         (path.size() == mount_point.size() || path[mount_point.size()] == '/');
}

// The fields of one mountinfo line: the mount's number, its device, its point, and after the
// "-" its type and source; false for a line of another shape.
struct MountLine {
  uint64_t id = 0;
  dev_t device = 0;
  std::string mount_point, type, source;
};
bool ParseMountLine(const std::string& line, MountLine& out) {
  // "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw,errors=continue"
  std::istringstream words(line);
  std::vector<std::string> fields;
  for (std::string word; words >> word;) fields.push_back(word);
  // The number of optional fields before the "-" varies, so type and source are counted from it.
  // In the example it is field 7, with "ext3" and "/dev/root" after it.
  const auto separator = std::find(fields.begin(), fields.end(), "-");
  if (fields.size() < 5 || separator == fields.end() || fields.end() - separator < 3) return false;
  unsigned major_number = 0, minor_number = 0;
  if (std::sscanf(fields[2].c_str(), "%u:%u", &major_number, &minor_number) != 2) return false;
  out.id = std::strtoull(fields[0].c_str(), nullptr, 10);
  out.device = makedev(major_number, minor_number);
  // Unescaped only after the split: the kernel writes a space in a path as \040, which keeps it
  // one word.
  out.mount_point = UnescapeMountField(fields[4]);
  out.type = UnescapeMountField(*(separator + 1));
  out.source = UnescapeMountField(*(separator + 2));
  return true;
}

// The mount numbered `id` in mountinfo's `text`; false when no line has it.
bool FindMountById(std::string_view text, uint64_t id, DriveDetails& details) {
  // The space ends the number, so 36 does not match a line that starts with 360.
  const std::string wanted = std::to_string(id) + " ";
  size_t at = 0;
  while (at < text.size()) {
    // A last line without a line feed ends at the text's end.
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.starts_with(wanted)) continue;
    MountLine mount;
    // `details` is still untouched here, so the caller can go on to search by path.
    if (!ParseMountLine(std::string(line), mount)) return false;
    details.type = mount.type;
    details.source = mount.source;
    details.mount_point = mount.mount_point;
    return true;
  }
  return false;
}

// The listing's details from a look at the drive and the mount table.
DriveDetails DetailsOf(const DriveLook& look, std::string_view mount_table) {
  DriveDetails details;
  details.answer = FreeSpaceOf(look);
  if (look.outcome != DriveLook::Outcome::kAnswered) return details;
  details.known = true;
  // Unsigned, so more available than free must give 0 rather than wrap. With 1000 free, 950
  // available and blocks of 4096 bytes, the reserve is 50 blocks, or 204800 bytes.
  const uint64_t reserved_blocks =
      look.free_blocks > look.available_blocks ? look.free_blocks - look.available_blocks : 0;
  if (__builtin_mul_overflow(reserved_blocks, look.block_size, &details.reserved_bytes)) {
    details.reserved_bytes = UINT64_MAX;
  }
  // Some file systems, such as btrfs, report no inode total.
  details.has_inodes = look.inodes != 0;
  details.inodes = look.inodes;
  details.free_inodes = std::min(look.free_inodes, look.inodes);
  // The number names one mount exactly, even where several share a device or a mount point, so it
  // goes before the search by path.
  if (!(look.has_mount_id && FindMountById(mount_table, look.mount_id, details)) &&
      !look.canonical_path.empty()) {
    FindMount(mount_table, look.canonical_path, look.device, details);
  }
  return details;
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
    MountLine mount;
    if (!ParseMountLine(line, mount)) continue;
    Line found{mount.device == device, mount.mount_point, mount.type, mount.source};
    if (Holds(found.mount_point, canonical_path)) holding.push_back(std::move(found));
  }
  // Decided over all the holding lines before one is picked: a line of the right device beats a
  // deeper one of another device.
  const bool any_of_device =
      std::any_of(holding.begin(), holding.end(), [](const Line& l) { return l.same_device; });
  const Line* best = nullptr;
  for (const Line& line : holding) {
    if (any_of_device && !line.same_device) continue;
    // Every candidate is the path or a folder above it, so the longer is the deeper; >= lets the
    // later of two equals win.
    if (best == nullptr || line.mount_point.size() >= best->mount_point.size()) best = &line;
  }
  if (best == nullptr) return false;
  details.type = best->type;
  details.source = best->source;
  details.mount_point = best->mount_point;
  return true;
}

DriveDetails QueryDriveDetailsAt(const std::string& path, int timeout_ms) {
  return QueryDriveDetailsAt(std::vector<std::string>{path}, timeout_ms).front();
}

std::vector<DriveDetails> QueryDriveDetailsAt(const std::vector<std::string>& paths, int timeout_ms,
                                              std::vector<DriveLook>* looks) {
  std::vector<DriveLook> asked = LookAtDrives(paths, timeout_ms);
  // A file the kernel makes up as it is read, which asks no file system.
  const std::string mount_table = ReadWholeFile("/proc/self/mountinfo");
  std::vector<DriveDetails> details;
  details.reserve(asked.size());
  // Details keep the order of the looks, which callers match to their paths by index.
  for (const DriveLook& look : asked) details.push_back(DetailsOf(look, mount_table));
  // Moved only now, since the loop above still reads the looks.
  if (looks != nullptr) *looks = std::move(asked);
  return details;
}

}  // namespace murvex
