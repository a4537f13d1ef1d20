#include "platform/posix/drive_watcher.h"

#include <algorithm>

namespace murvex {

bool DriveWatcher::Start(const std::string& path, uint64_t now_ms) {
  if (path.empty() || asker_.Child() > 0 || ended_) return false;
  if (asker_.Start(path) != 0) return false;
  path_ = path;
  started_at_ms_ = now_ms;
  return true;
}

bool DriveWatcher::LetGo() {
  asker_.End();
  asked_ = false;
  // A replacement that goes before it answered ends the watch: the drive, or the machine, keeps
  // ending its askers.
  if (replacement_) return false;
  replacing_ = true;
  return true;
}

void DriveWatcher::Ask(uint64_t now_ms) {
  if (ended_ || asked_ || path_.empty()) return;
  if (replacing_ && now_ms >= started_at_ms_ + kAskerReplacementMs) {
    replacing_ = false;
    if (asker_.Start(path_) != 0) {
      ended_ = true;
      return;
    }
    started_at_ms_ = now_ms;
    replacement_ = true;
  }
  if (replacing_) return;
  if (!asker_.Ask()) {
    // Gone before the question went: a new one takes its place and is asked.
    if (!LetGo()) {
      ended_ = true;
      return;
    }
    Ask(now_ms);
    return;
  }
  asked_ = true;
  asked_at_ms_ = now_ms;
}

WatchedDriveAnswer DriveWatcher::Take(uint64_t now_ms, int timeout_ms) {
  using Kind = WatchedDriveAnswer::Kind;
  if (ended_) return {};
  if (!asked_) return {};
  DriveLook look;
  switch (asker_.Read(look)) {
    case DriveAsker::Reading::kNothingYet:
      if (now_ms < asked_at_ms_ + static_cast<uint64_t>(timeout_ms)) return {};
      // Hung: not replaced, since its replacement would hang the same way.
      asker_.End();
      asked_ = false;
      ended_ = true;
      return {.kind = Kind::NotAnswering, .answer = {}};
    case DriveAsker::Reading::kGone:
      // Killed, or its socket closed: a new asker takes its place and the question goes again.
      if (!LetGo()) {
        ended_ = true;
        return {.kind = Kind::NotAnswering, .answer = {}};
      }
      Ask(now_ms);
      return {};
    case DriveAsker::Reading::kAnswer:
      break;
  }
  asked_ = false;
  replacement_ = false;
  if (look.outcome != DriveLook::Outcome::kAnswered || (device_known_ && look.device != device_)) {
    asker_.End();
    ended_ = true;
    return {.kind = Kind::Removed, .answer = {}};
  }
  device_known_ = true;
  device_ = look.device;
  // More available than there is (seen on FUSE and network mounts) is all of it free.
  return {.kind = Kind::Answered,
          .answer = DiskAnswer{.SectorsPerCluster = 1,
                               .FreeClusters = std::min(look.available_blocks, look.blocks),
                               .BytesPerSector = look.block_size,
                               .TotalClusters = look.blocks}};
}

}  // namespace murvex
