// The murvex program: the platform's options, the POSIX host, the terminal, then the program.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flow/main_sequence.h"
#include "platform/characters/printable.h"
#include "platform/console/text_console.h"
#include "platform/dos/command_tail.h"
#include "platform/drives/drive_listing.h"
#include "platform/drives/drive_table.h"
#include "platform/multiplexer/open_multiplexer.h"
#include "platform/options/platform_options.h"
#include "platform/options/usage_text.h"
#include "platform/posix/posix_host.h"
#include "platform/posix/terminal_session.h"
#include "platform/run/run_registry.h"
#include "platform/seams/screen_view.h"
#include "platform/snapshot/snapshot_file.h"
#include "platform/snapshot/snapshot_on_close.h"
#include "platform/snapshot/snapshot_watch.h"
#include "platform/startup/run_program.h"
#include "platform/streams/standard_streams.h"
#include "platform/streams/whole_file.h"
#include "platform/terminal/terminal_environment.h"
#include "platform/terminal/terminal_profile.h"
#include "platform/view_choice/view_choice.h"

#if defined(__SANITIZE_ADDRESS__)
// The desktop's D-Bus library, which the window module brings in, keeps a buffer that only its own
// shutdown frees, which SDL leaves to the process's end; the leak checker of sanitizer builds is
// not to count it as this program's. The checker reads these from the program itself, as it starts,
// before any module is loaded. Quietly: the terminal shows the program's report at the end, not the
// checker's statistics.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace {

// --help, --version and --drives: the text, then 0, or 3 when it could not be written; a closed
// pipe ends the program as it ends other tools.
int PrintText(std::string_view text) {
  using namespace murvex;
  std::string why;
  const bool written = WriteStandardOutput(text, why);
  const RunEnd end{.reader_gone = why == BrokenPipeText(), .output_not_written = !written};
  if (end.reader_gone) EndByBrokenPipe();
  std::string untold;
  if (end.output_not_written)
    WriteFully(STDERR_FILENO, "murvex: cannot write standard output: " + why + "\n", untold);
  return ExitStatus(end);
}

bool TerminalPlacesCharacters(murvex::Host& host) {
  return murvex::ProfileFromEnvironment(murvex::ReadTerminalEnvironment(host)).places_characters;
}

// --display=none --watch --snapshot=FILE: the file is the display, replaced whole each time the
// picture changes, until a signal or a key.
int RunHeadlessWatch(const murvex::PlatformOptions& options, murvex::PosixHost& host) {
  using namespace murvex;
  const std::string why = WhyNotReplaceable(options.snapshot_path);
  if (!why.empty()) {
    host.WriteError("murvex: --watch cannot keep the snapshot " + Printable(options.snapshot_path) +
                    ": " + Printable(why));
    return ExitStatus(RunEnd{.snapshot_not_written = true});
  }
  TerminalSession session(STDOUT_FILENO, TerminalPlacesCharacters(host));
  SnapshotWatch file(host, options.snapshot_path);
  ProgramSetup setup{.command_tail = BuildCommandTail(options.parameter_words),
                     .close_hook = &file,
                     .watch = true};
  const RunEnd end = RunProgram(host, file, setup, RunMainSequence);
  session.Restore();
  return ExitStatus(end);
}

int Run(const murvex::PlatformOptions& options) {
  using namespace murvex;
  // With the image on standard output, whatever name it goes by, the terminal's bytes (the
  // report) go to standard error.
  const int output_fd =
      !options.snapshot_path.empty() && SnapshotIsStandardOutput(options.snapshot_path)
          ? STDERR_FILENO
          : STDOUT_FILENO;
  PosixHost host(BuildDriveTableLater(options.drive_mappings), output_fd);
  if (options.list_drives) {
    std::vector<MountInfoEntry> mounts;
    if (options.all_file_systems) mounts = ParseMountInfo(ReadWholeFile("/proc/self/mountinfo"));
    const std::vector<MountInfoEntry>* others = options.all_file_systems ? &mounts : nullptr;
    return PrintText(options.json
                         ? DriveListingJson(host.Drives(), host, others)
                         : DriveListing(host.Drives(), host,
                                        {.exact_bytes = options.bytes, .other_mounts = others}));
  }
  if (options.watch && options.display == DisplayChoice::None)
    return RunHeadlessWatch(options, host);
  TerminalSession session(output_fd, TerminalPlacesCharacters(host));
  std::string why;
  const std::unique_ptr<Multiplexer> multiplexer = OpenMultiplexer(ReadTerminalEnvironment(host));
  std::unique_ptr<ScreenView> view =
      MakeScreenView(options.display, host, *multiplexer, why, options.terminal_graphics);
  if (!why.empty()) host.WriteError("murvex: " + Printable(why));
  if (view && view->ShowsOnTheTerminal() && !options.snapshot_path.empty() &&
      SnapshotGoesToTerminal(options.snapshot_path, output_fd)) {
    host.WriteError("murvex: the snapshot " + Printable(options.snapshot_path) +
                    " would go into the terminal that shows the chart (see --help)");
    return kUsageExitCode;
  }
  NoScreenView no_view;
  std::optional<SnapshotOnClose> snapshot;
  if (!options.snapshot_path.empty()) snapshot.emplace(host, options.snapshot_path);
  // Shown nowhere and kept by nobody, the chart is not drawn: the run is the report alone.
  const bool shown_nowhere = view == nullptr || dynamic_cast<NoScreenView*>(view.get()) != nullptr;
  ProgramSetup setup{.command_tail = BuildCommandTail(options.parameter_words),
                     .close_hook = snapshot ? &*snapshot : nullptr,
                     .watch = options.watch,
                     .screen_unseen = shown_nowhere && !snapshot};
  RunEnd end = RunProgram(host, view ? *view : no_view, setup, RunMainSequence);
  view.reset();
  session.Restore();
  // Not in the foreground, the run drew nothing: its report is the text screen's plain line.
  if (host.DroppedForAnotherJob()) host.WritePlain(PlainTextRows(CurrentTextScreen()));
  // The terminal is the person's again before any file system is asked to take the image.
  if (snapshot) end.snapshot_not_written = !snapshot->WriteAtTheEnd();
  // Why a drive was rejected, after the report so that it stays in sight. A drive that could not
  // even be asked is the platform's failure, whatever the program said of it.
  for (const std::string& reason : host.RejectionReasons()) host.WriteError("murvex: " + reason);
  end.drive_not_asked = host.CouldNotAskADrive();
  const int status = ExitStatus(end);
  if (status == kBrokenPipeExitCode) EndByBrokenPipe();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  murvex::SecureStandardStreams();
  // Past a limit on file size a write fails with "File too large" instead of ending the program
  // with the terminal still in the chart's modes.
  signal(SIGXFSZ, SIG_IGN);
  // Names are shown escaped as the terminal's character set needs.
  murvex::SetPrintableForUtf8(
      murvex::LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")));
  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string why;
  auto options = murvex::ParsePlatformOptions(arguments, why);
  if (!options) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return murvex::kUsageExitCode;
  }
  if (options->show_help) return PrintText(murvex::UsageText());
  if (options->show_version) return PrintText(murvex::VersionText());
  try {
    return Run(*options);
  } catch (const std::exception& failure) {
    // The session has handed the terminal back on the way out of Run.
    std::fprintf(stderr, "murvex: %s\n", failure.what());
    return murvex::kFailureExitCode;
  }
}
