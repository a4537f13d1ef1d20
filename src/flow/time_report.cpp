#include "flow/time_report.h"

#include <cstdint>

#include "flow/color_scheme.h"
#include "platform/console/text_console.h"
#include "platform/dos/beyond_dos.h"
#include "platform/graph/graph.h"
#include "platform/run/run_registry.h"

namespace murvex {

TimeOfDay StartTime;
uint64_t StartMonotonicMs = 0;

namespace {

constexpr uint64_t kCentisecondsPerDay = 24ULL * 60 * 60 * 100;

// `start` moved on by `elapsed_ms`, on the 24-hour dial, to the hundredth.
TimeOfDay AdvancedBy(const TimeOfDay& start, uint64_t elapsed_ms) {
  const uint64_t start_cs =
      ((start.Hour * 60ULL + start.Minute) * 60 + start.Second) * 100 + start.Hundredths;
  const uint64_t end_cs = (start_cs + elapsed_ms / 10) % kCentisecondsPerDay;
  return TimeOfDay{.Hour = static_cast<uint16_t>(end_cs / 360000),
                   .Minute = static_cast<uint16_t>(end_cs / 6000 % 60),
                   .Second = static_cast<uint16_t>(end_cs / 100 % 60),
                   .Hundredths = static_cast<uint16_t>(end_cs % 100)};
}

}  // namespace

void RecordStartTime() {
  StartTime = GetTime();
  StartMonotonicMs = MonotonicMilliseconds();
}

void ReportTimeSpent() {
  CloseGraph();
  // The time of day is read here as ever, but not counted from: a clock set back or a change to
  // summer time would change the count. The end reading is the start reading advanced by the
  // monotonic time that passed.
  GetTime();
  const TimeOfDay EndTime = AdvancedBy(StartTime, MonotonicMilliseconds() - StartMonotonicMs);

  auto ElapsedSeconds = static_cast<int8_t>(EndTime.Second - StartTime.Second);
  auto ElapsedMinutes = static_cast<int8_t>(EndTime.Minute - StartTime.Minute);
  auto ElapsedHours = static_cast<int8_t>(EndTime.Hour - StartTime.Hour);
  if (ElapsedSeconds < 0) {
    ElapsedSeconds = static_cast<int8_t>(ElapsedSeconds + 60);
    --ElapsedMinutes;
  }
  if (ElapsedMinutes < 0) {
    ElapsedMinutes = static_cast<int8_t>(ElapsedMinutes + 60);
    --ElapsedHours;
  }
  if (ElapsedHours < 0) ElapsedHours = static_cast<int8_t>(ElapsedHours + 24);

  ClrScr();
  TextColor(Scheme.UsedBarColor);
  GotoXY(10, 11);
  WriteLn("You were in MURVEX for    hours,    minutes,    seconds.");
  TextColor(Scheme.FreePieColor);
  GotoXY(33, 11);
  WriteNumber(ElapsedHours, 2);
  GotoXY(43, 11);
  WriteNumber(ElapsedMinutes, 2);
  GotoXY(55, 11);
  WriteNumber(ElapsedSeconds, 2);
  GotoXY(1, 20);
  EndAfterTheLastStep(0);
}

}  // namespace murvex
