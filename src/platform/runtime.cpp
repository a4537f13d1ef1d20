#include "platform/runtime.h"

#include "platform/console/text_console.h"
#include "platform/dos/command_tail.h"
#include "platform/graph/graph.h"
#include "platform/keyboard/keyboard.h"
#include "platform/views/screen_view.h"

namespace murvex {

namespace {
Runtime TheRuntime;
}  // namespace

Runtime& CurrentRuntime() { return TheRuntime; }
Host& CurrentHost() { return *TheRuntime.host; }

void Halt(int exit_code) { throw ProgramHalt{exit_code}; }

int RunProgram(Host& host, ScreenView& view, const ProgramSetup& setup, void (*main_sequence)()) {
  TheRuntime = Runtime{.host = &host, .view = &view, .snapshot_path = setup.snapshot_path};
  SetCommandTail(setup.command_tail);
  ResetTextConsole();
  ResetKeyboard();
  ResetGraphics();
  int exit_code = 0;
  try {
    main_sequence();
  } catch (const ProgramHalt& halt) {
    exit_code = halt.exit_code;
  }
  // A run that ended with the graphics screen still open (an error) hands the view back too.
  EndGraphics();
  FinishTextConsole();
  const std::string output_failure = host.OutputFailure();
  if (!output_failure.empty())
    host.WriteError("murvex: cannot write standard output: " + output_failure);
  // The graphics library's own failure (1) says more than a write that failed with it.
  if (exit_code == 0 && (!output_failure.empty() || TheRuntime.snapshot_failed)) {
    exit_code = kWriteFailedExitCode;
  }
  TheRuntime = Runtime{};
  return exit_code;
}

}  // namespace murvex
