// The graphics screen as a PNG image, for --snapshot.
#pragma once

#include <string>

#include "platform/screen/surface.h"

namespace murvex {

// `surface` as the bytes of a 640 x 350 PNG file of 16 colours, in `encoded`: one image pixel per
// screen pixel, four bits each, its palette entry's number; the image's palette is the RGB each
// entry shows. The screen's pixel aspect (350 : 480, the 4:3 picture) is in the pHYs chunk. Where
// the bytes go is WriteSnapshotFile's business. False, with a one-line reason, when it cannot be
// made.
bool EncodePngSnapshot(const Surface& surface, std::string& encoded, std::string& why);

}  // namespace murvex
