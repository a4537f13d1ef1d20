// The graphics screen as a PNG image, for --snapshot.
#pragma once

#include <string>

#include "platform/screen/surface.h"

namespace murvex {

// `surface` as the bytes of a 640 x 350 RGB PNG file, in `encoded`: one image pixel per screen
// pixel, each in the RGB its palette entry shows, with the screen's pixel aspect (350 : 480, the
// 4:3 picture) in the pHYs chunk. Where the bytes go is WriteSnapshotFile's business. False, with a
// one-line reason, when it cannot be made.
bool EncodePngSnapshot(const Surface& surface, std::string& encoded, std::string& why);

}  // namespace murvex
