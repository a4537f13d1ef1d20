// The drive listing's question: the file system that holds a path, with what the chart does not
// show (root's reserve, inodes, the mount it is), from one look at the drive and within the same
// time as the free-space service.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/drive_asker.h"
#include "platform/seams/host.h"

namespace murvex {

// Rejected (answer.SectorsPerCluster == kRejectedDrive, known false) for an empty path, a statvfs
// error, or no answer within `timeout_ms`; never waits longer than that. The answer's figures are
// the free-space service's: f_frsize, f_blocks, and f_bavail at most f_blocks.
DriveDetails QueryDriveDetailsAt(const std::string& path, int timeout_ms);
// The same for each of `paths`, all asked side by side (see LookAtDrives): the whole costs at
// most `timeout_ms`, however many drives hang, and a path given twice is asked once. `looks`, when
// given, gets each drive's look, which says why a rejected one was rejected.
std::vector<DriveDetails> QueryDriveDetailsAt(const std::vector<std::string>& paths, int timeout_ms,
                                              std::vector<DriveLook>* looks = nullptr);

// The mount of /proc/self/mountinfo's `text` that holds `canonical_path` on device `device`: the
// deepest mount point above the path among the lines of that device, the last of equals (a later
// mount hides an earlier one); among all lines when none is of that device (btrfs subvolumes report
// a device of their own). Fills type, source and mount_point; false when no line holds the path.
bool FindMount(std::string_view text, const std::string& canonical_path, dev_t device,
               DriveDetails& details);

}  // namespace murvex
