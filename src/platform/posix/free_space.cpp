#include "platform/posix/free_space.h"

#include <algorithm>

namespace murvex {

DiskAnswer FreeSpaceOf(const DriveLook& look, FreeSpaceFailure* failure) {
  FreeSpaceFailure ignored;
  FreeSpaceFailure& why = failure != nullptr ? *failure : ignored;
  why = FreeSpaceFailure{};
  switch (look.outcome) {
    case DriveLook::Outcome::kAnswered:
      break;
    case DriveLook::Outcome::kRefused:
      why = {FreeSpaceFailure::Kind::kRefused, look.error};
      return DiskAnswer{.SectorsPerCluster = kRejectedDrive};
    case DriveLook::Outcome::kNoAnswer:
      why = {FreeSpaceFailure::Kind::kNoAnswer, 0};
      return DiskAnswer{.SectorsPerCluster = kRejectedDrive};
    case DriveLook::Outcome::kCouldNotAsk:
      why = {FreeSpaceFailure::Kind::kCouldNotAsk, look.error};
      return DiskAnswer{.SectorsPerCluster = kRejectedDrive};
  }
  // A file system that reports more blocks available than it has (seen on FUSE and network
  // mounts) is taken as all of it free: the chart shows no share above the whole.
  return DiskAnswer{.SectorsPerCluster = 1,
                    .FreeClusters = std::min(look.available_blocks, look.blocks),
                    .BytesPerSector = look.block_size,
                    .TotalClusters = look.blocks};
}

DiskAnswer QueryFreeSpaceAt(const std::string& path, int timeout_ms, bool* timed_out,
                            FreeSpaceFailure* failure) {
  FreeSpaceFailure why;
  const DiskAnswer answer = path.empty()
                                ? DiskAnswer{.SectorsPerCluster = kRejectedDrive}
                                : FreeSpaceOf(LookAtDrives({path}, timeout_ms).front(), &why);
  if (timed_out != nullptr) *timed_out = why.kind == FreeSpaceFailure::Kind::kNoAnswer;
  if (failure != nullptr) *failure = why;
  return answer;
}

}  // namespace murvex
