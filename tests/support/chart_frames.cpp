#include "support/chart_frames.h"

#include <gtest/gtest.h>

#include "support/program_run.h"
#include "support/surface_picture.h"

namespace murvex::testing {

ChartFrames ChartAndTick(bool monochrome, Tick tick) {
  ScriptedHost host = ExampleHost();
  const WallClock before = tick == Tick::UnitsDigit ? At(10, 15, 40) : At(10, 15, 59);
  const WallClock after = tick == Tick::UnitsDigit ? At(10, 15, 41) : At(10, 16, 0);
  // The clock is read while the chart is drawn and at every key test: the second turns after a
  // few tests, and the key comes later.
  host.clock_readings.clear();
  for (int i = 0; i < 20; ++i) host.clock_readings.push_back(before);
  host.clock_readings.push_back(after);
  host.keys = {{.after_reads = 60, .bytes = "x"}};
  CapturingView view;
  RunMurvex(host, monochrome ? "/m" : "", &view);
  ChartFrames frames;
  const auto& shown = view.frames();
  if (shown.size() < 2) {
    ADD_FAILURE() << "the chart showed " << shown.size() << " frames";
    return frames;
  }
  frames.first = *shown.front();
  frames.ticked = view.closed();
  if (frames.first.pixels == frames.ticked.pixels) ADD_FAILURE() << "the clock did not tick";
  return frames;
}

}  // namespace murvex::testing
