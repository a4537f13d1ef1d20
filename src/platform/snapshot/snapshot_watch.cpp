#include "platform/snapshot/snapshot_watch.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/characters/printable.h"
#include "platform/snapshot/png_snapshot.h"
#include "platform/snapshot/snapshot_file.h"
#include "platform/snapshot/snapshot_writer.h"
#include "platform/streams/bounded_child.h"

namespace murvex {

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// In the writer child.
std::string WhyNotReplaceableHere(const std::string& path, std::string_view) {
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

}  // namespace

std::string WhyNotReplaceable(const std::string& path) {
  // A mount that did not answer the first look is not asked again.
  if (SnapshotPathDidNotAnswer(path)) return NoAnswerWithin(kSnapshotTimeoutMs);
  SnapshotWriter& writer = TheSnapshotWriter();
  ChildAnswer answer = writer.Ask(WhyNotReplaceableHere, path, {}, kSnapshotTimeoutMs);
  // The watch writes only a file replaced whole: the child needs none of the program's
  // descriptors, and one stuck in a mount that stops answering then holds none of them.
  if (answer.outcome == ChildAnswer::Outcome::kAnswered && answer.bytes.empty()) {
    answer = writer.LetGoOfDescriptors(kSnapshotTimeoutMs);
  }
  switch (answer.outcome) {
    case ChildAnswer::Outcome::kAnswered:
      return answer.bytes;
    case ChildAnswer::Outcome::kTimedOut:
      return NoAnswerWithin(kSnapshotTimeoutMs);
    case ChildAnswer::Outcome::kFailed:
      break;
  }
  return std::strerror(answer.error);
}

void SnapshotWatch::Refresh(const Surface& surface, const ScreenDelta& changes,
                            std::string& /*keys*/) {
  if (writes_ > 0 && changes.Empty()) return;
  Write(surface);
}

void SnapshotWatch::Write(const Surface& surface) {
  // A mount that hung once is not asked again: each try would leave one more child stuck in it.
  if (no_answer_ || surface.version == written_version_) return;
  written_version_ = surface.version;
  ++writes_;
  // Only the file system's part waits in a child; the image is made here.
  std::string encoded;
  std::string why;
  if (EncodePngSnapshot(surface, encoded, why) &&
      WriteSnapshotFileWithin(path_, encoded, kSnapshotTimeoutMs, why, &no_answer_)) {
    return;
  }
  // Told once; the next picture tries again, unless the file system did not answer at all.
  if (!failed_ || no_answer_)
    host_.WriteError("murvex: cannot write the snapshot " + Printable(path_) + ": " + why);
  failed_ = true;
}

}  // namespace murvex
