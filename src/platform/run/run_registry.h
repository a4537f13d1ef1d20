// What the platform's services know about the run in progress: the host it stands on, the view
// that shows the graphics screen, what takes in input for the keyboard, who takes the screen as it
// closes, and how the program ends. It starts nothing: RunProgram fills it in.
#pragma once

#include "platform/run/exit_status.h"
#include "platform/seams/host.h"
#include "platform/seams/input_pump.h"
#include "platform/seams/screen_close_hook.h"
#include "platform/seams/screen_view.h"
#include "platform/terminal/terminal_profile.h"

namespace murvex {

struct Runtime {
  Host* host = nullptr;
  ScreenView* view = nullptr;             // never null while the program runs
  InputPump* input = nullptr;             // null: no input comes (a run without a keyboard)
  ScreenCloseHook* close_hook = nullptr;  // null: nobody keeps the closing screen
  bool watch = false;                     // --watch: the chart follows its drive
  // Nothing shows the graphics screen and nothing keeps it: its operations draw no pixels.
  bool screen_unseen = false;
  int exit_code = 0;  // what EndAfterTheLastStep kept
  // What the environment tells of the terminal (the first stage of its profile): enough for the
  // text screen, which asks the terminal nothing.
  TerminalProfile terminal = {};
};

// The platform state of the current run. Set by RunProgram, read by every platform service.
Runtime& CurrentRuntime();
Host& CurrentHost();

// Thrown by Halt and caught by RunProgram: ending the program unwinds to the entry point, so that
// the terminal is handed back and tests can run the whole program in-process.
struct ProgramHalt {
  int exit_code;
};

// Ends the program with an exit code, the way DOS's terminate call does: never returns.
[[noreturn]] void Halt(int exit_code);
// Ends the program with an exit code from the last step of the main sequence, after which nothing
// of the program runs: the code is kept and the step returns. The orderly end so unwinds nothing:
// a run's first exception reads the binary's unwind tables in, which the run would pay for.
void EndAfterTheLastStep(int exit_code);

}  // namespace murvex
