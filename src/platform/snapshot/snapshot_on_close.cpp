#include "platform/snapshot/snapshot_on_close.h"

#include "platform/characters/printable.h"
#include "platform/run/run_registry.h"
#include "platform/snapshot/png_snapshot.h"
#include "platform/snapshot/snapshot_file.h"

namespace murvex {

void SnapshotOnClose::ScreenClosing(const Surface& surface) {
  taken_ = true;
  failed_ = !EncodePngSnapshot(surface, image_, why_);
}

bool SnapshotOnClose::Write() {
  if (!taken_) return true;
  std::string why = why_;
  // A path whose file system did not answer the look before the chart is not asked again.
  if (!failed_ && SnapshotPathDidNotAnswer(path_)) why = NoAnswerWithin(kSnapshotTimeoutMs);
  if (why.empty() && !failed_ && WriteSnapshotFileOnce(path_, image_, why)) return true;
  host_.WriteError("murvex: cannot write the snapshot " + Printable(path_) + ": " + why);
  failed_ = true;
  return false;
}

bool SnapshotOnClose::WriteAtTheEnd() {
  // A run that never showed the chart (an invalid drive) has no picture to write: a script that
  // asked for one learns that it is missing.
  if (!taken_) {
    host_.WriteError("murvex: no snapshot written to " + Printable(path_) +
                     ": the chart was not shown");
    return false;
  }
  return Write();
}

}  // namespace murvex
