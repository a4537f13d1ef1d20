// --watch: the chart's drive asked again at every beat of the clock, the chart drawn anew when its
// figures change, and one line that tells how fast the drive fills or empties.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace murvex {

// One answer of the watched drive: when it came (monotonic milliseconds) and the free bytes.
struct FreeSample {
  uint64_t AtMs = 0;
  uint64_t FreeBytes = 0;
};

struct WatchState {
  bool Watching = false;       // the drive is asked at every beat
  int32_t LastAskSecond = -1;  // the clock's second at the last question; -1: none yet
  // The answers of the last 10 seconds, oldest first, and the newest one older than that, from
  // which the change is counted.
  std::deque<FreeSample> History;
  std::string WatchLine;       // the line the watch adds; empty: none
  std::string DrawnWatchLine;  // the line on the screen
};

extern WatchState Watch;

// Where the watch's line stands: in the empty strip under the legend (which ends at row 308),
// touching nothing else of the chart, and above row 322, so that the chart still fits the first
// 23 rows of 14 pixels of the character grid.
inline constexpr int kWatchLineX = 20;
inline constexpr int kWatchLineY = 312;
// How far back the rate looks.
inline constexpr uint64_t kRateWindowMs = 10000;

void ResetWatchState();
// When the run was asked to watch: starts the asker for DriveNumber. The figures already drawn
// are the first sample.
void StartWatch();
// Called at every pass of the wait loop, after UpdateClock: takes the drive's answer, draws the
// chart anew when the figures changed, asks again at a new second of the clock, and keeps the
// watch's line up to date. Does nothing in a run that does not watch.
void UpdateFigures();
// Sets WatchLine from History: "Drive full" when no space is left; else, while a change lies in
// the window, its rate in units of 1024 bytes ("Filling at 1.0 MiB/s: full in 42 seconds",
// "Emptying at 512 B/s"), counted over the change going on alone: the steps that moved the same
// way as the newest move, without the first when the drive was steady before it; empty when
// steady.
void BuildRateLine();

}  // namespace murvex
