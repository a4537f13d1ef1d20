// How long the program ran, told on the text screen as it ends.
#pragma once

#include "platform/dos/dos_services.h"

namespace murvex {

extern TimeOfDay StartTime;

void RecordStartTime();
// Closes the graphics screen, reports the time spent and ends the program with exit code 0.
[[noreturn]] void ReportTimeSpent();

}  // namespace murvex
