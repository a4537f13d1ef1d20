// Which file system each DOS drive letter stands for on this machine.
#pragma once

#include <sys/types.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace murvex {

// --drive=LETTER:PATH
struct DriveMapping {
  char letter = 'A';  // A to E, upper case
  std::string path;   // the drive is the file system that holds this path
};

// paths[0] is the current drive, paths[1] to paths[5] are A to E. A drive is the file system that
// holds its path; an empty path is no drive.
struct DriveTable {
  std::array<std::string, 6> paths;
  // D and E are still to be found in the mount table (FindOtherDrives): looking at its sources
  // takes a child, which a run that never asks D or E need not pay for.
  bool others_pending = false;
};

// One line of the mount table (/proc/self/mounts), its octal escapes undone.
struct MountEntry {
  std::string source;
  std::string mount_point;
  std::string type;
  std::optional<dev_t> device;  // the block device behind it, when there is one
};

std::vector<MountEntry> ParseMountTable(std::string_view text);
// A field of either mount table (mounts, mountinfo), which write a blank, tab, newline and
// backslash in it as \ and three octal digits, as it stands.
std::string UnescapeMountField(std::string_view field);
// How long the look at the mount table's sources may take: a source on a file system that does
// not answer counts as no block device, as the drive query's rule has it.
inline constexpr int kMountSourceTimeoutMs = 2000;

// Fills in `device` for the entries whose source is a block device, as far as the sources answer
// within `timeout_ms` (all of them together).
void FindBlockDevices(std::vector<MountEntry>& entries, int timeout_ms);

// The paths of D and E: the first two mounted file systems backed by a block device, in the
// table's order, leaving out the device of "/" (that is C) and every later mount of a device
// already taken.
std::vector<std::string> OtherDrivePaths(const std::vector<MountEntry>& entries);

// The table of this machine without D and E yet (others_pending, unless --drive gave both): the
// current directory, C = "/", A and B none, then the --drive mappings.
DriveTable BuildDriveTableLater(const std::vector<DriveMapping>& mappings);
// Fills in D and E from the mount table where no mapping gave them, if still pending.
void FindOtherDrives(DriveTable& table);

// The table of this machine: the current directory, C = "/", D and E from the mount table, A and
// B none; then the --drive mappings in order, a later one for a letter replacing an earlier one.
DriveTable BuildDriveTable(const std::vector<DriveMapping>& mappings);
// The same over a given mount table and current directory.
DriveTable BuildDriveTable(const std::vector<DriveMapping>& mappings,
                           const std::vector<MountEntry>& mounts, std::string current_directory);

}  // namespace murvex
