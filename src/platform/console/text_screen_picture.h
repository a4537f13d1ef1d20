// The text screen as the PC's EGA showed it in its 80 x 25 text mode: cells of 8 x 14 pixels that
// fill the 640 x 350 screen, each character in its colour on black. A window that showed the chart
// shows the report so, where no terminal shows the text screen.
#pragma once

#include "platform/console/text_console.h"
#include "platform/screen/surface.h"

namespace murvex {

inline constexpr int kTextCellWidthPx = 8;
inline constexpr int kTextCellHeightPx = 14;

// The EGA's blink: a blinking character shows for 16 frames of 60 Hz, then is off for 16.
inline constexpr int kTextBlinkPhaseMs = 267;

// Draws all of `screen` over `surface`, in the standard palette, and marks the surface changed.
// Blinking characters are drawn only when `blink_shown`.
void DrawTextScreen(const TextScreen& screen, Surface& surface, bool blink_shown = true);
// True when some character of `screen` blinks.
bool HasBlinkingText(const TextScreen& screen);

}  // namespace murvex
