#include "flow/time_report.h"

#include <cstdint>

#include "flow/color_scheme.h"
#include "platform/console/text_console.h"
#include "platform/graph/graph.h"
#include "platform/runtime.h"

namespace murvex {

TimeOfDay StartTime;

void RecordStartTime() { StartTime = GetTime(); }

void ReportTimeSpent() {
  CloseGraph();
  const TimeOfDay EndTime = GetTime();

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
  Halt(0);
}

}  // namespace murvex
