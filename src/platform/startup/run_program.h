// Starting one whole program on a host: the top of the platform, above every service it starts.
#pragma once

#include <string>

#include "platform/run/exit_status.h"
#include "platform/seams/host.h"
#include "platform/seams/screen_close_hook.h"
#include "platform/seams/screen_view.h"

namespace murvex {

struct ProgramSetup {
  std::string command_tail;               // the parameters, as one DOS command tail
  ScreenCloseHook* close_hook = nullptr;  // takes the screen as it closes (--snapshot); or none
  bool watch = false;                     // --watch
  // No view shows the graphics screen and no close hook keeps it, for the whole run: the chart's
  // operations are all called, and draw nothing that nobody could see.
  bool screen_unseen = false;
};

// Runs one whole program on `host`: starts the platform afresh (text screen, keys, the
// screen-and-input pump, graphics library), calls `main_sequence`, and returns how it ended: the
// exit code it ended with, whether its output was all written (a failure told on standard error)
// or its reader went away (untold); ExitStatus makes the status of it. `view` shows the graphics
// screen. Where it is a window and neither standard input nor standard output is a terminal (a
// launcher started the program), the window stays after the program closes the graphics screen
// and shows the text screen at the end (the report, the invalid drive's line) until a key or its
// closing. The program's own modules set their state in the main sequence itself.
RunEnd RunProgram(Host& host, ScreenView& view, const ProgramSetup& setup, void (*main_sequence)());

}  // namespace murvex
