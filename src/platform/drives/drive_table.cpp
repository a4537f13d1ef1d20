#include "platform/drives/drive_table.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/streams/bounded_child.h"
#include "platform/streams/standard_streams.h"
#include "platform/streams/whole_file.h"

namespace murvex {

namespace {

// The fields of one line, split at blanks and tabs (the table escapes those inside a field).
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t\r", at);
    if (at == std::string_view::npos) return fields;
    const size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
    fields.push_back(line.substr(at, end - at));
    at = end;
  }
}

}  // namespace

namespace {

// /dev, opened for looks beneath it, when the mount table shows it as a file system of the
// kernel's own (or none mounted there, so that it is the root's); -1 otherwise.
int DevicesFolderThatCannotHang(const std::vector<MountEntry>& entries) {
  const MountEntry* devices = nullptr;
  for (const MountEntry& entry : entries) {
    if (entry.mount_point == "/dev") devices = &entry;
  }
  if (devices != nullptr && devices->type != "devtmpfs" && devices->type != "tmpfs") return -1;
  return open("/dev", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// The block device that `name` names beneath /dev (`dev_fd`), its links followed only as far as
// they stay in /dev's own file system; none when it is no block device or leads elsewhere.
std::optional<dev_t> BlockDeviceBeneath(int dev_fd, const std::string& name) {
  open_how how{};
  how.flags = O_PATH | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_XDEV | RESOLVE_NO_MAGICLINKS;
  const int fd = static_cast<int>(syscall(SYS_openat2, dev_fd, name.c_str(), &how, sizeof how));
  if (fd < 0) return std::nullopt;
  struct stat status {};
  const bool block = fstat(fd, &status) == 0 && S_ISBLK(status.st_mode);
  close(fd);
  if (!block) return std::nullopt;
  return status.st_rdev;
}

std::string CurrentDirectory() {
  std::string path(4096, '\0');
  if (getcwd(path.data(), path.size()) == nullptr) return ".";
  path.resize(path.find('\0'));
  return path;
}

}  // namespace

std::string UnescapeMountField(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      std::string_view digits = field.substr(i + 1, 3);
      bool octal = true;
      for (char d : digits) octal = octal && d >= '0' && d <= '7';
      if (octal) {
        out +=
            static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

std::vector<MountEntry> ParseMountTable(std::string_view text) {
  std::vector<MountEntry> entries;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    const std::vector<std::string_view> fields = Fields(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    if (fields.size() < 3) continue;
    entries.push_back(MountEntry{.source = UnescapeMountField(fields[0]),
                                 .mount_point = UnescapeMountField(fields[1]),
                                 .type = UnescapeMountField(fields[2]),
                                 .device = std::nullopt});
  }
  return entries;
}

void FindBlockDevices(std::vector<MountEntry>& entries, int timeout_ms) {
  // Only the sources are looked at, never the mount points: a hung network mount would hang a
  // look at its mount point. A source in /dev is looked at here, through /dev without leaving its
  // file system, which holds nothing that can hang; any other may lie on such a mount (a bind
  // mount's, a FUSE file system's fsname), so those are looked at in a child, each answer sent as
  // it is had: the entries before one that hangs keep theirs.
  const int dev_fd = DevicesFolderThatCannotHang(entries);
  std::vector<size_t> elsewhere;
  for (size_t i = 0; i < entries.size(); ++i) {
    const MountEntry& entry = entries[i];
    if (!entry.source.starts_with("/")) continue;
    if (dev_fd >= 0 && entry.source.starts_with("/dev/")) {
      entries[i].device = BlockDeviceBeneath(dev_fd, entry.source.substr(5));
    } else {
      elsewhere.push_back(i);
    }
  }
  if (dev_fd >= 0) close(dev_fd);
  if (elsewhere.empty()) return;
  const ChildAnswer answer = AskInAChildInParts(
      [&](int answer_fd) {
        for (const size_t i : elsewhere) {
          struct stat status {};
          uint64_t device = 0;  // none: no block device
          if (stat(entries[i].source.c_str(), &status) == 0 && S_ISBLK(status.st_mode)) {
            device = status.st_rdev + 1;
          }
          const std::string_view bytes(reinterpret_cast<const char*>(&device), sizeof device);
          std::string why;
          if (!WriteFully(answer_fd, bytes, why)) return false;
        }
        return true;
      },
      timeout_ms, true);
  const size_t answered = std::min(elsewhere.size(), answer.bytes.size() / sizeof(uint64_t));
  for (size_t i = 0; i < answered; ++i) {
    uint64_t device = 0;
    std::memcpy(&device, answer.bytes.data() + i * sizeof device, sizeof device);
    if (device != 0) entries[elsewhere[i]].device = static_cast<dev_t>(device - 1);
  }
}

std::vector<std::string> OtherDrivePaths(const std::vector<MountEntry>& entries) {
  std::vector<dev_t> taken;
  // The last mount on "/" is the one in force.
  for (const MountEntry& entry : entries) {
    if (entry.mount_point == "/" && entry.device) taken = {*entry.device};
  }
  std::vector<std::string> paths;
  for (const MountEntry& entry : entries) {
    if (paths.size() == 2) break;
    if (!entry.device || entry.mount_point == "/") continue;
    bool seen = false;
    for (dev_t device : taken) seen = seen || device == *entry.device;
    if (seen) continue;
    taken.push_back(*entry.device);
    paths.push_back(entry.mount_point);
  }
  return paths;
}

DriveTable BuildDriveTable(const std::vector<DriveMapping>& mappings,
                           const std::vector<MountEntry>& mounts, std::string current_directory) {
  DriveTable table;
  table.paths[0] = std::move(current_directory);
  table.paths[3] = "/";
  std::vector<std::string> others = OtherDrivePaths(mounts);
  for (size_t i = 0; i < others.size(); ++i) table.paths[4 + i] = others[i];
  for (const DriveMapping& mapping : mappings) table.paths[mapping.letter - 'A' + 1] = mapping.path;
  return table;
}

DriveTable BuildDriveTableLater(const std::vector<DriveMapping>& mappings) {
  DriveTable table = BuildDriveTable(mappings, {}, CurrentDirectory());
  table.others_pending = table.paths[4].empty() || table.paths[5].empty();
  return table;
}

void FindOtherDrives(DriveTable& table) {
  if (!table.others_pending) return;
  table.others_pending = false;
  std::vector<MountEntry> mounts = ParseMountTable(ReadWholeFile("/proc/self/mounts"));
  FindBlockDevices(mounts, kMountSourceTimeoutMs);
  const std::vector<std::string> others = OtherDrivePaths(mounts);
  // A mapping given for D or E is kept, as BuildDriveTable lets it replace the mount's.
  for (size_t i = 0; i < others.size(); ++i) {
    if (table.paths[4 + i].empty()) table.paths[4 + i] = others[i];
  }
}

DriveTable BuildDriveTable(const std::vector<DriveMapping>& mappings) {
  std::vector<MountEntry> mounts = ParseMountTable(ReadWholeFile("/proc/self/mounts"));
  FindBlockDevices(mounts, kMountSourceTimeoutMs);
  return BuildDriveTable(mappings, mounts, CurrentDirectory());
}

}  // namespace murvex
