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
  Clock.LastSecond = now.Second;

  // The widest rectangle that applies wins: the second's units, both digits, the minute, the hour.
  int EraseLeft = 195;
  if (now.Second % 10 == 0) EraseLeft = 185;
  if (now.Minute != Clock.LastMinute) {
    Clock.LastMinute = now.Minute;
    EraseLeft = 163;
  }
  if (hour != Clock.LastHour) {
    Clock.LastHour = hour;
    EraseLeft = 145;
  }
  SetColor(Scheme.BackgroundColor);
  SetFillStyle(SolidFill, Scheme.BackgroundColor);
  int EraseRight = 205;
  // At 10:00:00 the line grows by a character: clear the whole old time and its suffix first.
  if (hour == 10 && now.Minute == 0 && now.Second == 0) Bar(130, 270, 230, 290);
  if (hour > 9) {
    EraseLeft += 9;
    EraseRight += 10;
  }
  Bar(EraseLeft, 270, EraseRight, 290);
  SetColor(Scheme.DrawColor);
  OutTextXY(20, 275, TimeLine);
}

}  // namespace murvex
