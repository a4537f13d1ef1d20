// How long the program ran, told on the text screen as it ends.
#pragma once

#include <cstdint>

#include "platform/dos/dos_services.h"

namespace murvex {

extern TimeOfDay StartTime;
extern uint64_t StartMonotonicMs;  // the monotonic clock as StartTime was read

void RecordStartTime();
// Closes the graphics screen, reports the time spent and ends the program with exit code 0: the
// last step of the main sequence, it returns only for the sequence to end.
void ReportTimeSpent();

}  // namespace murvex
