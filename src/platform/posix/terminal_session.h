// The terminal while the program runs: raw keys in, and handed back exactly as it was found on
// every way out, a signal included.
#pragma once

#include <string_view>

namespace murvex {

// While one exists: standard input, when it is a terminal and the program is its foreground job,
// is in raw mode (no echo, no line editing, no signal keys, so Ctrl+C is a key like any other).
// SIGINT, SIGTERM, SIGHUP and SIGQUIT hand the terminal back and end the program with 128 + the
// signal's number, within a second even when the terminal does not read; SIGTSTP hands it back
// before the stop and SIGCONT takes it again (in the foreground); SIGWINCH is noted for
// TakeTerminalResizedFlag. An exit from anywhere else (a library's exit) hands it back too.
class TerminalSession {
 public:
  // `output_fd`: where the program writes the terminal's bytes (see PosixHost).
  // `places_characters`: the terminal takes sequences (its profile says; not TERM=dumb), so that
  // the hand-back bytes are worth sending.
  explicit TerminalSession(int output_fd = 1, bool places_characters = true);
  ~TerminalSession() { Restore(); }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Hands the terminal back now: the settings as they were found, pending input discarded so
  // that no stray keys reach the shell, then the restore bytes, the cursor shown and attributes
  // reset. The handlers go too. Only the first call does anything.
  void Restore();
};

// The bytes the view needs written when the terminal is handed back (leave the alternate screen,
// ...). Kept where a signal handler can read them at any moment.
void SetTerminalRestoreBytes(std::string_view bytes);
// True once after the terminal changed its size or the program came back from a stop.
bool TakeTerminalResizedFlag();
// How often the terminal has been handed back for a stop (SIGTSTP): a write that sees this
// change half way is on a screen that is no longer the program's.
int TerminalStops();
// The terminal on `fd` has a foreground job, and it is another's (this run was started with &, or
// sent there by bg). False when `fd` is no terminal of this session: nothing then tells.
bool AnotherJobHasTheTerminal(int fd);
// False when standard input is a terminal whose foreground job is not this program: its keys are
// not for it, and reading them would stop it (SIGTTIN). True otherwise, the terminal's modes then
// taken if the session has not taken them yet (a job brought to the foreground).
bool TerminalKeysForUs();

}  // namespace murvex
