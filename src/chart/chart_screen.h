// The chart's graphics screen: the choice of mode before the disk is read, and opening the screen
// in the scheme's background and drawing colours.
#pragma once

#include <cstdint>

namespace murvex {

// What DetectGraph found, then the driver and mode the screen is opened with.
extern int16_t GraphDriver;
extern int16_t GraphMode;

// Picks the 640 x 350 mode: a VGA's VGAMed, otherwise (an EGA, another adapter or none) EGA with
// EGAHi. Shows nothing.
void ChooseGraphMode();
// Opens the screen and sets the background and drawing colours of the scheme.
void OpenChartScreen();

}  // namespace murvex
