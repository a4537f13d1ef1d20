// The drive listing's question: the file system that holds a path, with what the chart does not
// show (root's reserve, inodes, the mount it is), from one statvfs and within the same time as the
// free-space service.
#pragma once

#include <string>
#include <string_view>

#include "platform/seams/host.h"

namespace murvex {

// Rejected (answer.SectorsPerCluster == kRejectedDrive, known false) for an empty path, a statvfs
// error, or no answer within `timeout_ms`; never waits longer than that. The answer's figures are
// the free-space service's: f_frsize, f_blocks, and f_bavail at most f_blocks.
DriveDetails QueryDriveDetailsAt(const std::string& path, int timeout_ms);

// The mount of /proc/self/mountinfo's `text` that holds `canonical_path` on device `device`: the
// deepest mount point above the path among the lines of that device, the last of equals (a later
// mount hides an earlier one); among all lines when none is of that device (btrfs subvolumes report
// a device of their own). Fills type, source and mount_point; false when no line holds the path.
bool FindMount(std::string_view text, const std::string& canonical_path, dev_t device,
               DriveDetails& details);

}  // namespace murvex
