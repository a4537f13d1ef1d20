#include "clock/date_line.h"

#include <array>
#include <string_view>

#include "platform/dos/dos_services.h"

namespace murvex {

std::string DateLine;

namespace {

constexpr std::array<std::string_view, 13> MonthNames = {
    "",     "January", "February",  "March",   "April",    "May",     "June",
    "July", "August",  "September", "October", "November", "December"};

constexpr std::array<std::string_view, 7> DayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};

// The date service never reports a month or weekday out of range; a name is left empty rather
// than read from outside the table should one ever arrive.
std::string_view NameAt(const auto& names, size_t index) {
  return index < names.size() ? names[index] : std::string_view();
}

}  // namespace

void BuildDateLine() {
  const CalendarDate date = GetDate();
  DateLine = "Current Date: ";
  DateLine += NameAt(DayNames, date.DayOfWeek);
  DateLine += ", ";
  DateLine += NameAt(MonthNames, date.Month);
  DateLine += " ";
  DateLine += std::to_string(date.Day);
  DateLine += ", ";
  DateLine += std::to_string(date.Year);
}

}  // namespace murvex
