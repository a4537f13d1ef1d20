// The built program run in a real pseudo-terminal, its output shown on a VtermScreen. Tests type
// into it, send it signals, wait for text, and read the terminal's settings after it ended.
//
// As under a shell, the program is the foreground job of the terminal's session: a small session
// leader starts it in a process group of its own and reports how it stops, continues and ends.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/vterm_screen.h"

namespace murvex::testing {

struct PtyOptions {
  std::vector<std::string> arguments;  // after the program's own name
  // Set in the child's environment over the test's own; TERM is xterm-256color and the locale
  // LANG=C.UTF-8 (LC_ALL and LC_CTYPE unset) unless set here.
  std::map<std::string, std::string> environment;
  std::vector<std::string> unset_environment = {"NO_COLOR", "DISPLAY", "WAYLAND_DISPLAY"};
  std::string working_directory;  // empty: the test's own
  int columns = 80;
  int rows = 25;
  // The pixel size of a cell, told to the program through the window size's pixel fields; 0:
  // the fields stay 0, as many terminals leave them.
  int cell_width_px = 0;
  int cell_height_px = 0;
  std::string binary = MURVEX_BINARY;
  // A terminal of other abilities than the emulator's: each time the output holds `question`
  // anew, `reply` is typed back. When any is given, the emulator's own replies are not.
  struct Answer {
    std::string question;
    std::string reply;
  };
  std::vector<Answer> answers;
  // Standard error to its own pipe (read with Errors()) instead of the terminal.
  bool separate_errors = false;
  // Standard output to this file, made anew, instead of the terminal; empty: the terminal.
  std::string output_file;
  // Changes the terminal's settings before the program starts, as `stty` would.
  std::function<void(termios&)> adjust_settings;
  // False: started as a background job (`murvex &`), the terminal's foreground left to the shell.
  bool foreground = true;
  // As a job-control shell does: when the program stops, the shell takes the terminal's
  // foreground back, so that a SIGCONT then continues it in the background (`bg`).
  bool shell_takes_the_terminal_at_a_stop = false;
};

struct ExitStatus {
  bool exited = false;  // false: ended by a signal
  int code = -1;        // the exit code, or the signal's number
  bool operator==(const ExitStatus&) const = default;
};
// For messages: "exit 0" or "signal 15".
std::string Describe(const ExitStatus& status);
inline void PrintTo(const ExitStatus& status, std::ostream* out) { *out << Describe(status); }

// The settings of a terminal that matter to a user: flags, control characters and speeds.
bool SameSettings(const termios& a, const termios& b);
std::string DescribeSettings(const termios& settings);

class PtyProcess {
 public:
  explicit PtyProcess(PtyOptions options);
  // Kills the program if it still runs.
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  // Empty when the program started; otherwise why not.
  const std::string& StartError() const { return start_error_; }
  // The program's process.
  pid_t Pid() const { return job_pid_; }

  void Send(std::string_view bytes);
  // The terminal window takes a new size: the program gets SIGWINCH, the screen starts blank.
  void Resize(int columns, int rows);
  void Signal(int signal_number);
  // Bytes another program (the shell, while this one is stopped) writes to the terminal.
  void ForeignOutput(std::string_view bytes) { screen_.Feed(bytes); }

  // Reads the program's output until `done` holds for the screen or the time is up; true when it
  // held. Ends early, false, when the program has ended and `done` still does not hold.
  bool WaitUntil(const std::function<bool(const VtermScreen&)>& done,
                 std::chrono::milliseconds timeout);
  bool WaitForText(std::string_view text, std::chrono::milliseconds timeout);
  // Reads output for this long (to see that nothing more happens).
  void Pump(std::chrono::milliseconds duration);
  // Waits for the program to end, reading its output meanwhile; kills it when the time is up and
  // returns nothing.
  std::optional<ExitStatus> WaitForExit(std::chrono::milliseconds timeout);
  bool Running();
  // Flow control, as Ctrl+S and Ctrl+Q or a stalled link: while suspended the terminal takes no
  // output, and the program's writes wait.
  void SuspendOutput(bool suspended);
  // True once the program waits in a write to its standard output.
  bool WaitForBlockedWrite(std::chrono::milliseconds timeout);
  // Waits for the program to end without reading its output, as a terminal that has stopped
  // reading; kills it when the time is up and returns nothing.
  std::optional<ExitStatus> WaitForExitUnread(std::chrono::milliseconds timeout);
  // Waits until the program has put the terminal in raw mode (no echo, no line editing).
  bool WaitForRawMode(std::chrono::milliseconds timeout);
  // Waits until the program is stopped (true), or has continued (false), by a signal.
  bool WaitForStopped(bool stopped, std::chrono::milliseconds timeout);

  const VtermScreen& Screen() const { return screen_; }
  // Every byte the program wrote to the terminal.
  const std::string& Output() const { return output_; }
  // Standard error, with separate_errors.
  const std::string& Errors() const { return errors_; }

  // The terminal's settings as the program found them, and as they are now (the test keeps the
  // terminal open, so they can be read after the program ended).
  const termios& SettingsAtStart() const { return settings_at_start_; }
  termios SettingsNow() const;

 private:
  // Reads what is there within `wait_ms`; false when nothing came.
  bool ReadOnce(int wait_ms);
  // Takes in the leader's reports on the program.
  void ReadReports();
  void ReapLeader();

  VtermScreen screen_;
  std::vector<PtyOptions::Answer> answers_;
  std::vector<size_t> answered_up_to_;  // for each answer, where in the output to look next
  std::string output_;
  std::string errors_;
  std::string start_error_;
  int master_fd_ = -1;
  int slave_fd_ = -1;
  int errors_fd_ = -1;
  int reports_fd_ = -1;
  pid_t leader_pid_ = -1;
  pid_t job_pid_ = -1;
  bool stopped_ = false;
  std::optional<ExitStatus> status_;
  termios settings_at_start_{};
};

}  // namespace murvex::testing
