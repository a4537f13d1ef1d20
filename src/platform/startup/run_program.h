// Starting one whole program on a host: the top of the platform, above every service it starts.
#pragma once

#include <string>

#include "platform/seams/host.h"
#include "platform/seams/screen_close_hook.h"
#include "platform/seams/screen_view.h"

namespace murvex {

struct ProgramSetup {
  std::string command_tail;               // the parameters, as one DOS command tail
  ScreenCloseHook* close_hook = nullptr;  // takes the screen as it closes (--snapshot); or none
  bool watch = false;                     // --watch
};

// Runs one whole program on `host`: starts the platform afresh (text screen, keys, the event pump,
// graphics library), calls `main_sequence`, and returns the exit code it ended with, or
// kWriteFailedExitCode for an orderly end whose output was not all written (told on standard
// error), or kBrokenPipeExitCode, untold, when its reader went away. `view` shows the graphics
// screen. Where it is a window and neither standard input nor standard output is a terminal (a
// launcher started the program), the window stays after the program closes the graphics screen
// and shows the text screen at the end (the report, the invalid drive's line) until a key or its
// closing. The program's own modules set their state in the main sequence itself.
int RunProgram(Host& host, ScreenView& view, const ProgramSetup& setup, void (*main_sequence)());

}  // namespace murvex
