// The terminal while the program runs: raw keys in, and handed back exactly as it was found on
// every way out, a signal included.
#pragma once

#include <string_view>

namespace murvex {

// While one exists: standard input, when it is a terminal, is in raw mode (no echo, no line
// editing, no signal keys, so Ctrl+C is a key like any other). SIGINT, SIGTERM, SIGHUP and
// SIGQUIT hand the terminal back and end the program with 128 + the signal's number; SIGTSTP
// hands it back before the stop and SIGCONT takes it again; SIGWINCH is noted for
// TakeTerminalResizedFlag.
class TerminalSession {
 public:
  TerminalSession();
  ~TerminalSession() { Restore(); }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Hands the terminal back now: the restore bytes, the cursor shown, attributes reset, then the
  // settings as they were found, with TCSAFLUSH so that no stray input reaches the shell. The
  // handlers go too. Only the first call does anything.
  void Restore();
};

// The bytes the view needs written when the terminal is handed back (leave the alternate screen,
// ...). Kept where a signal handler can read them at any moment.
void SetTerminalRestoreBytes(std::string_view bytes);
// True once after the terminal changed its size or the program came back from a stop.
bool TakeTerminalResizedFlag();

}  // namespace murvex
