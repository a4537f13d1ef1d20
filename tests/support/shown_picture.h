// Where a terminal window shows the chart's picture, and whether it is the snapshot scaled: for
// screenshots of real terminals whose own background is a colour the chart never uses.
#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "support/rgb_image.h"

namespace murvex::testing {

// A rectangle of window pixels.
struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  bool Holds(const Area& inner) const {
    return inner.x >= x && inner.y >= y && inner.x + inner.width <= x + width &&
           inner.y + inner.height <= y + height;
  }
};

// Where `image` shows something other than `background`; empty when nowhere.
Area PictureIn(const RgbImage& image, Rgb background);

// A picture of 4:3 (to a pixel), at least the smallest the view shows, with the clock's line,
// which the wait loop draws after the rest of the chart: its label stands out of the background.
bool ShowsTheChart(const RgbImage& image, Rgb background);

// The chart does not wait for the terminal's answers: a start's first screen may be the chart in
// character cells, which the picture replaces once they came. What they decide is on the screen
// this long after the chart was first seen (the probe's last deadline is past by then).
inline constexpr std::chrono::milliseconds kAnswersDecided{1200};

// The clock's line, in screen pixels, which may tick between a screenshot and the snapshot.
bool InClockLine(int x, int y);

// Every picture pixel shows the snapshot's pixel that nearest-neighbour scaling puts there, to
// `tolerance` in each channel; the clock's line aside. A failing image is saved as `saved_as`.
::testing::AssertionResult ShowsSnapshot(const RgbImage& shown, Rgb background,
                                         const RgbImage& snapshot, int tolerance,
                                         const char* saved_as);

// As ShowsSnapshot, but at most `share` (0.005: half a percent) of the picture's pixels may be
// off: for figures that may move between a screenshot and the snapshot taken at the end.
::testing::AssertionResult ShowsSnapshotWithin(const RgbImage& shown, Rgb background,
                                               const RgbImage& snapshot, int tolerance,
                                               double share, const char* saved_as);

}  // namespace murvex::testing
