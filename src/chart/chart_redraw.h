// The chart drawn anew over the open screen for figures that changed (--watch).
#pragma once

namespace murvex {

// Clears everything but the clock line and the line the watch adds, and draws the capacity bars,
// the cylinder and the labels as the first drawing did: afterwards the rest of the screen is what
// a fresh chart for the figures shows.
void RedrawChart();

}  // namespace murvex
