/*
 * Passes a scripted host through RunProgram with the main sequence, then gathers the exit code and
 * the text screen left behind. Both ways of running fall back to a view that shows nothing when
 * none is given.
 */
#include "support/program_run.h"

#include <optional>

#include "flow/main_sequence.h"
#include "platform/snapshot/snapshot_on_close.h"
#include "platform/startup/run_program.h"

namespace murvex::testing {

ProgramResult RunMurvex(ScriptedHost& host, const std::string& tail, ScreenView* view,
                        const std::string& snapshot_path, bool screen_unseen) {
  NoScreenView no_view;
  std::optional<SnapshotOnClose> snapshot;
  if (!snapshot_path.empty()) snapshot.emplace(host, snapshot_path);
  ProgramResult result;
  RunEnd end = RunProgram(host, view ? *view : no_view,
                          ProgramSetup{.command_tail = tail,
                                       .close_hook = snapshot ? &*snapshot : nullptr,
                                       .screen_unseen = screen_unseen},
                          RunMainSequence);
  // The snapshot's outcome has to be in `end` before ExitStatus turns it into the exit code.
  if (snapshot) end.snapshot_not_written = !snapshot->WriteAtTheEnd();
  result.exit_code = ExitStatus(end);
  result.screen = CurrentTextScreen();
  return result;
}

ProgramResult RunMurvexWatching(ScriptedHost& host, const std::string& tail, ScreenView* view) {
  NoScreenView no_view;
  ProgramResult result;
  result.exit_code = ExitStatus(RunProgram(
      host, view ? *view : no_view,
      ProgramSetup{.command_tail = tail, .close_hook = nullptr, .watch = true}, RunMainSequence));
  result.screen = CurrentTextScreen();
  return result;
}

ScriptedHost ExampleHost() {
  ScriptedHost host;
  // Both sizes are multiples of 512, so Drive describes them as 2847 sectors with 2371 free.
  host.disks[0] = Drive(1457664, 1213952);
  host.clock_readings = {At(10, 15, 40)};
  // With after_reads 0 the key is due at the very first read.
  host.keys = {{.after_reads = 0, .bytes = "x"}};
  return host;
}

// `row` must be from 1 to the screen's height; it is not checked.
std::string RowText(const TextScreen& screen, int row) {
  std::string text;
  for (const TextCell& cell : screen.cells[row - 1]) text += cell.character;
  return text;
}

}  // namespace murvex::testing
