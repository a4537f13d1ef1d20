#include "platform/startup/run_program.h"

#include "platform/console/text_console.h"
#include "platform/dos/command_tail.h"
#include "platform/events/screen_and_input_pump.h"
#include "platform/graph/graph.h"
#include "platform/keyboard/keyboard.h"
#include "platform/run/run_registry.h"
#include "platform/startup/report_window.h"
#include "platform/streams/standard_streams.h"
#include "platform/terminal/terminal_environment.h"

namespace murvex {

RunEnd RunProgram(Host& host, ScreenView& view, const ProgramSetup& setup,
                  void (*main_sequence)()) {
  ScreenAndInputPump pump;
  // Without a terminal the text screen at the end follows the chart in its window; from a
  // terminal it shows there, as the PC's did.
  const bool report_in_window = ReportGoesToTheWindow(host, view);
  HeldWindow held(view);
  ScreenView& shown = report_in_window ? static_cast<ScreenView&>(held) : view;
  CurrentRuntime() = Runtime{.host = &host,
                             .view = &shown,
                             .input = &pump,
                             .close_hook = setup.close_hook,
                             .watch = setup.watch,
                             .screen_unseen = setup.screen_unseen,
                             .terminal = ProfileFromEnvironment(ReadTerminalEnvironment(host))};
  SetCommandTail(setup.command_tail);
  ResetTextConsole();
  ResetKeyboard();
  ResetGraphics();
  int exit_code = 0;
  try {
    main_sequence();
    exit_code = CurrentRuntime().exit_code;
  } catch (const ProgramHalt& halt) {
    exit_code = halt.exit_code;
  }
  // A run that ended with the graphics screen still open (an error) hands the view back too.
  EndGraphics();
  FinishTextConsole();
  if (report_in_window) {
    if (exit_code == 0) ShowTextScreenInWindow(host, view);
    view.Close();
  }
  RunEnd end{.program_exit = exit_code};
  const std::string output_failure = host.OutputFailure();
  // A reader that went away wants no more, and no complaint.
  end.reader_gone = output_failure == BrokenPipeText();
  if (!end.reader_gone) {
    if (!output_failure.empty())
      host.WriteError("murvex: cannot write standard output: " + output_failure);
    end.output_not_written =
        !output_failure.empty() || (setup.close_hook != nullptr && setup.close_hook->Failed());
  }
  CurrentRuntime() = Runtime{};
  return end;
}

}  // namespace murvex
