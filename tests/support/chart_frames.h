// The chart screen as the program draws it, and the same screen one clock tick later, for the
// tests of the views that show it.
#pragma once

#include "platform/screen/surface.h"

namespace murvex::testing {

enum class Tick { UnitsDigit, MinuteChange };

struct ChartFrames {
  Surface first;   // the chart as first shown
  Surface ticked;  // after the clock's next second
};

// The example disk in the standard scheme, or in the monochrome one.
ChartFrames ChartAndTick(bool monochrome, Tick tick = Tick::UnitsDigit);

}  // namespace murvex::testing
