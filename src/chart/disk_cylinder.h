#pragma once

namespace murvex {

// The drive as a disk cylinder: the used and free slices on top, the side below with its divider.
void DrawDiskCylinder();

}  // namespace murvex
