#include "platform/snapshot/local_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <deque>
#include <string_view>

#include "platform/streams/whole_file.h"

namespace murvex {

namespace {

// File systems kept on this machine's disks or in its memory. Anything else (NFS, CIFS, 9p,
// FUSE, ...) may wait on a server.
constexpr std::array<std::string_view, 18> kLocalTypes = {
    "ext2",  "ext3",  "ext4",  "xfs",   "btrfs",    "f2fs",   "jfs",     "reiserfs", "vfat",
    "exfat", "ntfs3", "tmpfs", "ramfs", "devtmpfs", "devpts", "overlay", "squashfs", "iso9660"};

bool IsLocal(const std::string& type) {
  for (const std::string_view local : kLocalTypes) {
    if (type == local) return true;
  }
  return false;
}

// The mount `path` (absolute, resolved) lies in: the longest mount point that is `path` or a
// folder above it; of equal ones the last, which is mounted over the others.
const MountEntry* MountOf(const std::string& path, const std::vector<MountEntry>& mounts) {
  const MountEntry* found = nullptr;
  for (const MountEntry& mount : mounts) {
    const std::string& point = mount.mount_point;
    const bool holds =
        point == "/" || path == point ||
        (path.size() > point.size() && path.starts_with(point) && path[point.size()] == '/');
    if (holds && (found == nullptr || point.size() >= found->mount_point.size())) found = &mount;
  }
  return found;
}

void PushParts(std::string_view path, std::deque<std::string>& parts) {
  std::deque<std::string> these;
  size_t at = 0;
  while (at <= path.size()) {
    const size_t slash = std::min(path.find('/', at), path.size());
    if (slash > at) these.emplace_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  parts.insert(parts.begin(), these.begin(), these.end());
}

}  // namespace

bool LiesOnLocalFileSystems(const std::string& path, const std::vector<MountEntry>& mounts,
                            bool any_file) {
  if (path.empty()) return false;
  std::deque<std::string> parts;
  PushParts(path, parts);
  if (path.front() != '/') {
    // The kernel names the current folder from what it holds, asking no file system.
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) == nullptr) return false;
    PushParts(here, parts);
  }
  std::string resolved;  // empty: the root
  int links = 0;
  while (!parts.empty()) {
    const std::string part = parts.front();
    parts.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      resolved.resize(resolved.rfind('/') == std::string::npos ? 0 : resolved.rfind('/'));
      continue;
    }
    const std::string next = resolved + "/" + part;
    const MountEntry* mount = MountOf(next, mounts);
    if (mount == nullptr || !IsLocal(mount->type)) return false;
    struct stat found {};
    if (lstat(next.c_str(), &found) != 0) {
      // A new file in a folder that is there.
      if (errno != ENOENT || !parts.empty()) return false;
      resolved = next;
      break;
    }
    if (S_ISLNK(found.st_mode)) {
      if (++links > 40) return false;
      char target[PATH_MAX];
      const ssize_t size = readlink(next.c_str(), target, sizeof target);
      if (size <= 0 || static_cast<size_t>(size) >= sizeof target) return false;
      const std::string_view text(target, static_cast<size_t>(size));
      if (text.front() == '/') resolved.clear();
      PushParts(text, parts);
      continue;
    }
    if (parts.empty() ? !any_file && !S_ISREG(found.st_mode) : !S_ISDIR(found.st_mode))
      return false;
    resolved = next;
  }
  return !resolved.empty();
}

bool LiesOnLocalFileSystems(const std::string& path, bool any_file) {
  const std::string table = ReadWholeFile("/proc/self/mounts");
  return !table.empty() && LiesOnLocalFileSystems(path, ParseMountTable(table), any_file);
}

}  // namespace murvex
