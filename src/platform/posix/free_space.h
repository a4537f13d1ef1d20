// The free-space service: how large the file system that holds a path is, and how much of it the
// user can still write.
#pragma once

#include <string>
#include <vector>

#include "platform/posix/drive_asker.h"
#include "platform/seams/host.h"

namespace murvex {

// A file system that has not answered in this time (a hung network mount) counts as unreadable.
inline constexpr int kFreeSpaceTimeoutMs = 2000;

// Why a drive was rejected.
struct FreeSpaceFailure {
  enum class Kind {
    kNone,
    kRefused,     // the file system's own answer: `error` is statvfs's errno
    kNoAnswer,    // nothing within the time
    kCouldNotAsk  // no pipe or no child (descriptors or processes used up): `error` says why
  };
  Kind kind = Kind::kNone;
  int error = 0;
};

// The answer in DOS's shape: bytes per sector f_frsize, one sector a cluster, total clusters
// f_blocks, free clusters f_bavail. Rejected (SectorsPerCluster == kRejectedDrive) for an empty
// path, a statvfs error, or no answer within `timeout_ms`; never waits longer than that.
// `timed_out`, when given, tells whether the answer was rejected for want of time; `failure`,
// when given, why it was rejected at all.
DiskAnswer QueryFreeSpaceAt(const std::string& path, int timeout_ms = kFreeSpaceTimeoutMs,
                            bool* timed_out = nullptr, FreeSpaceFailure* failure = nullptr);

// The same from a look at the drive (see LookAtDrives).
DiskAnswer FreeSpaceOf(const DriveLook& look, FreeSpaceFailure* failure = nullptr);

}  // namespace murvex
