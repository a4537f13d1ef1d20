// The free-space service: how large the file system that holds a path is, and how much of it the
// user can still write.
#pragma once

#include <string>

#include "platform/seams/host.h"

namespace murvex {

// A file system that has not answered in this time (a hung network mount) counts as unreadable.
inline constexpr int kFreeSpaceTimeoutMs = 2000;

// The answer in DOS's shape: bytes per sector f_frsize, one sector a cluster, total clusters
// f_blocks, free clusters f_bavail. Rejected (SectorsPerCluster == kRejectedDrive) for an empty
// path, a statvfs error, or no answer within `timeout_ms`; never waits longer than that.
// `timed_out`, when given, tells whether the answer was rejected for want of time.
DiskAnswer QueryFreeSpaceAt(const std::string& path, int timeout_ms = kFreeSpaceTimeoutMs,
                            bool* timed_out = nullptr);

}  // namespace murvex
