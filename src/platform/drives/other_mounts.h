// The file systems that --drives --all lists beside the drives: every mount of the mount table
// that is no drive, each file system once.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace murvex {

// One line of /proc/self/mountinfo: the device of its file system and where it is mounted (its
// octal escapes undone).
struct MountInfoEntry {
  dev_t device = 0;
  std::string mount_point;
};

std::vector<MountInfoEntry> ParseMountInfo(std::string_view text);

// The device mounted on `mount_point` as the mount table has it now (the last such line); false
// when no line has that mount point.
bool DeviceMountedOn(const std::vector<MountInfoEntry>& entries, std::string_view mount_point,
                     dev_t& device);

// The mount points to list, in the table's order: one for each file system (device), the
// shortest of its mount points (a bind mount of a folder shows its file system again), leaving
// out a mount point that a later line mounts over and every device in `taken` (the drives').
std::vector<std::string> OtherMountPoints(const std::vector<MountInfoEntry>& entries,
                                          const std::vector<dev_t>& taken);

}  // namespace murvex
