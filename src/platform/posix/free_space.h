// The free-space service: how large the file system that holds a path is, and how much of it the
// user can still write.
#pragma once

#include <string>
#include <vector>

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

// The children that answered and are exiting: a descriptor for each that becomes readable when
// it has ended (for the caller's waits), and their collection once they have.
std::vector<int> ExitingChildDescriptors();
void CollectExitedChildren();

}  // namespace murvex
