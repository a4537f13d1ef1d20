// What the platform layer knows about the run in progress: the host it stands on, the view that
// shows the graphics screen, and how the program ends.
#pragma once

#include <string>

#include "platform/host.h"

namespace murvex {

class ScreenView;

struct Runtime {
  Host* host = nullptr;
  ScreenView* view = nullptr;    // never null while the program runs
  std::string snapshot_path;     // --snapshot: written as the graphics screen closes; empty: none
  bool snapshot_failed = false;  // the snapshot could not be written (told on standard error)
};

// The exit code of a run whose output could not be written: the snapshot, or standard output.
inline constexpr int kWriteFailedExitCode = 3;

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

struct ProgramSetup {
  std::string command_tail;   // the parameters, as one DOS command tail
  std::string snapshot_path;  // see Runtime
};

// Runs one whole program on `host`: starts the platform afresh (text screen, keys, graphics
// library), calls `main_sequence`, and returns the exit code it ended with, or
// kWriteFailedExitCode for an orderly end whose output was not all written (told on standard
// error). `view` shows the graphics screen. The program's own modules set their state in the main
// sequence itself.
int RunProgram(Host& host, ScreenView& view, const ProgramSetup& setup, void (*main_sequence)());

}  // namespace murvex
