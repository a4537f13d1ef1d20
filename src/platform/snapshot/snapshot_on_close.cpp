#include "platform/snapshot/snapshot_on_close.h"

#include "platform/characters/printable.h"
#include "platform/snapshot/png_snapshot.h"

namespace murvex {

void SnapshotOnClose::ScreenClosing(const Surface& surface) {
  std::string why;
  if (WritePngSnapshot(surface, path_, why)) return;
  host_.WriteError("murvex: cannot write the snapshot " + Printable(path_) + ": " + why);
  failed_ = true;
}

}  // namespace murvex
