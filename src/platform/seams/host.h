// The seam between MURVEX and the machine it runs on, one interface a service.
//
// Everything the program learns from the outside world (the clock, key bytes, disk answers, the
// environment) and everything it sends back to the terminal passes through a Host. The real
// program uses the POSIX host; tests use a scripted host. The drawing code, the console model and
// the key decoder are the same in both, so a test exercises the program's real sequence. A part
// that needs one service takes that service alone.
#pragma once

#include "platform/seams/clock.h"
#include "platform/seams/drive_service.h"
#include "platform/seams/key_input.h"
#include "platform/seams/terminal_output.h"
#include "platform/seams/user_environment.h"

namespace murvex {

class Host : public Clock,
             public DriveService,
             public KeyInput,
             public TerminalOutput,
             public UserEnvironment {};

}  // namespace murvex
