// Asking the free-space service for the chart's drive.
#pragma once

namespace murvex {

// Asks for the size and free space of DriveNumber into Figures; ends the program for a rejected
// drive.
void QueryDisk();
// Ends the program with the invalid-drive message, exit code 0.
[[noreturn]] void ReportInvalidDrive();

}  // namespace murvex
