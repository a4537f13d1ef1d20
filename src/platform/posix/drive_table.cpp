/*
 * Decides which path stands behind each drive: index 0 is the current directory, 1 to 5 are A to
 * E. The mount table is read and parsed, its sources are looked up as block devices, and up to two
 * mount points on devices other than the root's become D and E. C is "/", and the caller's
 * mappings are laid over these defaults last. FindBlockDevices has to run before OtherDrivePaths,
 * which passes over entries without a device.
 */
#include "platform/posix/drive_table.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace murvex {

namespace {

// The mount table writes blanks, tabs, newlines and backslashes in a path as \ooo.
std::string Unescape(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      std::string_view digits = field.substr(i + 1, 3);
      bool octal = true;
      for (char d : digits) octal = octal && d >= '0' && d <= '7';
      if (octal) {
        // For example, \040 gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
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

std::string CurrentDirectory() {
  std::string path(4096, '\0');
  if (getcwd(path.data(), path.size()) == nullptr) return ".";
  // getcwd ends the path with a null byte; the rest of the buffer is cut off.
  path.resize(path.find('\0'));
  return path;
}

}  // namespace

std::vector<MountEntry> ParseMountTable(std::string_view text) {
  std::vector<MountEntry> entries;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string source, mount_point, type;
    if (!(fields >> source >> mount_point >> type)) continue;
    // Unescaped only after the split, so that a blank within a path does not end its field.
    entries.push_back(MountEntry{.source = Unescape(source),
                                 .mount_point = Unescape(mount_point),
                                 .type = Unescape(type),
                                 .device = std::nullopt});
  }
  return entries;
}

void FindBlockDevices(std::vector<MountEntry>& entries) {
  // Only the sources are looked at, never the mount points: a hung network mount would hang a
  // look at its mount point.
  for (MountEntry& entry : entries) {
    struct stat status {};
    if (entry.source.starts_with("/") && stat(entry.source.c_str(), &status) == 0 &&
        S_ISBLK(status.st_mode)) {
      // st_rdev is the device the node stands for; st_dev would be the file system holding the
      // node.
      entry.device = status.st_rdev;
    }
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
    // A device mounted in several places counts once, under the first mount point listed.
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
  // 'C' gives index 3, so a mapping can replace even "/". A mapped D hides the first mount found;
  // it does not move it to E.
  for (const DriveMapping& mapping : mappings) table.paths[mapping.letter - 'A' + 1] = mapping.path;
  return table;
}

DriveTable BuildDriveTable(const std::vector<DriveMapping>& mappings) {
  std::ifstream file("/proc/self/mounts");
  std::stringstream text;
  text << file.rdbuf();
  std::vector<MountEntry> mounts = ParseMountTable(text.str());
  FindBlockDevices(mounts);
  return BuildDriveTable(mappings, mounts, CurrentDirectory());
}

}  // namespace murvex
