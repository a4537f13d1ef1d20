#include "clock/live_clock.h"

#include <string>

#include "flow/color_scheme.h"
#include "platform/dos/dos_services.h"
#include "platform/graph/graph.h"

namespace murvex {

ClockState Clock;

namespace {

std::string TwoDigits(uint16_t value) {
  std::string digits = std::to_string(value);
  if (value < 10) digits.insert(digits.begin(), '0');
  return digits;
}

}  // namespace

void ResetClockState() { Clock = ClockState{}; }

void UpdateClock() {
  const TimeOfDay now = GetTime();
  const std::string AmPmText = now.Hour >= 12 ? "pm" : "am";
  uint16_t hour = now.Hour;
  if (hour > 12) hour = static_cast<uint16_t>(hour - 12);
  if (hour == 0) hour = 12;
  const std::string HourText = std::to_string(hour);
  const std::string MinuteText = TwoDigits(now.Minute);
  const std::string SecondText = TwoDigits(now.Second);
  const std::string TimeLine =
      "Current Time:   " + HourText + ":" + MinuteText + ":" + SecondText + " " + AmPmText;

  if (now.Second == Clock.LastSecond) return;

  // Everything that differs from the line last drawn is erased, and on an hour change or a new
  // suffix everything up to column 235, where the longest line ends: a shorter line or a new
  // suffix drawn over the old one would leave a garbled clock ("1:00:01 9pmm") for hours, and
  // so would a narrower rectangle after skipped seconds.
  const bool drawn_before = !Clock.LastAmPmText.empty();
  const bool new_hour = hour != Clock.LastHour;
  const bool new_suffix = drawn_before && AmPmText != Clock.LastAmPmText;
  int EraseLeft = 195;
  if (now.Second / 10 != Clock.LastSecond / 10) EraseLeft = 185;
  if (now.Minute != Clock.LastMinute) EraseLeft = 163;
  if (new_hour) EraseLeft = 145;
  int EraseRight = 205;
  SetColor(Scheme.BackgroundColor);
  SetFillStyle(SolidFill, Scheme.BackgroundColor);
  // At 10:00:00 the line grows by a character: clear the whole old time and its suffix first.
  if (hour == 10 && now.Minute == 0 && now.Second == 0) Bar(130, 270, 230, 290);
  if (hour > 9) {
    EraseLeft += 9;
    EraseRight += 10;
  }
  // After a line with a one-digit hour (10:00:00 skipped) its digit stands where the new hour's
  // first digit goes.
  if (new_hour && drawn_before && Clock.LastHour <= 9) EraseLeft = 145;
  if (new_hour || new_suffix) EraseRight = 235;
  Clock.LastSecond = now.Second;
  Clock.LastMinute = now.Minute;
  Clock.LastHour = hour;
  Clock.LastAmPmText = AmPmText;
  Bar(EraseLeft, 270, EraseRight, 290);
  SetColor(Scheme.DrawColor);
  OutTextXY(20, 275, TimeLine);
}

}  // namespace murvex
