// The 16 palette entries: what each colour number shows.
#pragma once

namespace murvex {

// Every entry back to its standard EGA value (entry 0 black).
void LoadStandardPalette();

}  // namespace murvex
