// How many colours the terminal can show, and how a colour of the screen is asked of it.
#pragma once

#include <string>

#include "platform/screen/surface.h"
#include "platform/terminal/terminal_profile.h"

namespace murvex {

// The Sgr parameter that shows `rgb` as text colour (foreground) or cell colour. `surface` names
// the colours for the 16-colour palette: a colour shows as the colour number whose entry normally
// shows it. Empty for TerminalColors::None.
std::string ColorParameter(TerminalColors colors, Rgb rgb, bool foreground, const Surface& surface);

// The entry of the 256-colour palette nearest to `rgb`: its 6 x 6 x 6 cube or its grey ramp.
int NearestPalette256(Rgb rgb);
// The PC colour number (0 to 15) whose palette entry on `surface` shows `rgb`, or the nearest.
// Entries 1 to 15 keep their standard values; entry 0 is the screen's background and may show
// another colour, so black stands for itself.
int PcColorShowing(Rgb rgb, const Surface& surface);

}  // namespace murvex
