// The host's drives: the free-space service's answer for a drive, the details the drive listing
// shows (of the other mounts too, for --all), the path a drive stands for, and a drive watched
// each second (--watch).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace murvex {

// The answer of the free-space service for one drive, in the shape of DOS's answer but with 64-bit
// counts. SectorsPerCluster == kRejectedDrive marks a drive that cannot be read.
struct DiskAnswer {
  uint64_t SectorsPerCluster = 0;
  uint64_t FreeClusters = 0;
  uint64_t BytesPerSector = 0;
  uint64_t TotalClusters = 0;
};
inline constexpr uint64_t kRejectedDrive = 0xFFFF;

// What the drive listing tells of a drive beyond the chart's figures, from the same file system
// answer as they.
struct DriveDetails {
  DiskAnswer answer;   // the figures, as the free-space service gives them
  bool known = false;  // false: nothing is known beyond `answer`
  // Bytes free to root alone: the blocks free minus those available to everyone else.
  uint64_t reserved_bytes = 0;
  // Inodes, where the file system counts them (some report none: 0 of 0).
  bool has_inodes = false;
  uint64_t inodes = 0;
  uint64_t free_inodes = 0;
  // The mount that holds the drive's path; empty when the mount table has none for it.
  std::string type;
  std::string source;
  std::string mount_point;
};

// What a watched drive said since the last look (--watch).
struct WatchedDriveAnswer {
  enum class Kind {
    None,          // no answer yet, or no question asked
    Answered,      // `answer` holds the figures
    NotAnswering,  // no answer within 2 s: the drive is not asked again
    Removed,       // its path now lies on another file system, or is gone
  };
  Kind kind = Kind::None;
  DiskAnswer answer;
};

class DriveService {
 public:
  virtual ~DriveService() = default;

  // drive: 0 = the current drive, 1 to 5 = A to E, other values are rejected. Never blocks for
  // long: an answer that does not come in time comes back rejected.
  virtual DiskAnswer QueryFreeSpace(uint8_t drive) = 0;
  // The same answer with the details the drive listing shows, within the same time; a host that
  // has no more to tell gives the answer alone.
  virtual DriveDetails QueryDriveDetails(uint8_t drive) {
    DriveDetails details;
    details.answer = QueryFreeSpace(drive);
    return details;
  }

  // The path that drive (0 = current, 1 to 5 = A to E) stands for, as the drive table has it;
  // empty for no drive, or a host that does not tell.
  virtual std::string DrivePath(uint8_t drive) {
    static_cast<void>(drive);
    return {};
  }
  // --drives --all: the same question of the file systems mounted on `mount_points`, all within
  // the same time together (and with the drives, where the host asks them then); one answer each,
  // in order. A host that knows no such mounts rejects them.
  virtual std::vector<DriveDetails> QueryMountDetails(
      const std::vector<std::string>& mount_points) {
    DriveDetails rejected;
    rejected.answer.SectorsPerCluster = kRejectedDrive;
    return std::vector<DriveDetails>(mount_points.size(), rejected);
  }

  // --watch: starts a long-lived asker for the free space of `drive` (as QueryFreeSpace names
  // it), so that a question each second costs no new process. False when it cannot start.
  virtual bool WatchDrive(uint8_t drive) = 0;
  // Sends the watched drive one question, unless one is still unanswered or the drive has stopped
  // answering; never waits. The answer wakes the next wait for input.
  virtual void AskWatchedDrive() = 0;
  // The answer to the last question, once: None while it has not come. A question left without
  // an answer for 2 s comes back NotAnswering, once; after NotAnswering or Removed nothing more
  // is asked or answered.
  virtual WatchedDriveAnswer TakeWatchedDriveAnswer() = 0;
};

}  // namespace murvex
