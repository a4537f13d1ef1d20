// The drive and scheme chosen on the command line, and the disk prompt.
#pragma once

#include <cstdint>

namespace murvex {

// 0 = the current drive; 1 to 5 = A to E.
extern uint16_t DriveNumber;

void ParseCommandLine();
void PromptForDisk();

}  // namespace murvex
