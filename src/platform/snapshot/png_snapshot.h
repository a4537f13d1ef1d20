// The graphics screen as a PNG image, for --snapshot.
#pragma once

#include <string>

#include "platform/screen/surface.h"

namespace murvex {

// Writes `surface` to `path` as a 640 x 350 RGB PNG: one image pixel per screen pixel, each in the
// RGB its palette entry shows, with the screen's pixel aspect (350 : 480, the 4:3 picture) in the
// pHYs chunk. Where it goes, for each kind of path, is WriteSnapshotFile's business. False, with a
// one-line reason, when it cannot be written.
bool WritePngSnapshot(const Surface& surface, const std::string& path, std::string& why);
// The same image as the bytes of a PNG file, in `encoded`.
bool EncodePngSnapshot(const Surface& surface, std::string& encoded, std::string& why);

}  // namespace murvex
