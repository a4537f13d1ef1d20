#include "platform/snapshot/snapshot_watch.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/characters/printable.h"
#include "platform/snapshot/png_snapshot.h"
#include "platform/snapshot/snapshot_file.h"

namespace murvex {

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string WhyNotReplaceable(const std::string& path) {
  if (!SnapshotIsReplacedWhole(path)) {
    return "it is no file that can be replaced whole (standard output, a device, a FIFO, a "
           "socket or a directory)";
  }
  // The new picture is made beside it.
  if (access(FolderOf(path).c_str(), W_OK | X_OK) != 0) {
    return "no file can be made in " + FolderOf(path) + ": " + std::strerror(errno);
  }
  return {};
}

void SnapshotWatch::Refresh(const Surface& surface, const ScreenDelta& changes,
                            std::string& /*keys*/) {
  if (writes_ > 0 && changes.Empty()) return;
  Write(surface);
}

void SnapshotWatch::Write(const Surface& surface) {
  if (surface.version == written_version_) return;
  written_version_ = surface.version;
  std::string why;
  ++writes_;
  if (WritePngSnapshot(surface, path_, why)) return;
  // Told once; the next picture tries again.
  if (!failed_)
    host_.WriteError("murvex: cannot write the snapshot " + Printable(path_) + ": " + why);
  failed_ = true;
}

}  // namespace murvex
