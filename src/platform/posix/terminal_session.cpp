#include "platform/posix/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/posix/wake_pipe.h"
#include "platform/terminal_codes/terminal_sequences.h"

namespace murvex {

namespace {

// Longer restore bytes are cut: the view's need a few dozen.
constexpr size_t kRestoreCapacity = 512;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};
// A crash (or abort(), which a library or a failed check may call) skips the exit hooks; the
// terminal is handed back first, then the signal does what it did before.
constexpr int kCrashSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// Everything a signal handler reads, in static storage, written before the handlers go in.
struct SessionState {
  bool active = false;
  bool input_is_terminal = false;
  bool output_is_terminal = false;
  bool output_takes_sequences = false;        // a terminal, and not one that places no characters
  int output_fd = STDOUT_FILENO;              // where the terminal's bytes go
  volatile sig_atomic_t modes_taken = false;  // the raw settings are in force
  bool exit_hook = false;                     // HandBackAtExit is registered
  termios found{};                            // the settings as the program found them
  termios raw{};
  // Two buffers: SetTerminalRestoreBytes fills the one not in use, then switches, so a handler
  // always sees whole bytes.
  char restore[2][kRestoreCapacity] = {};
  size_t restore_size[2] = {0, 0};
  volatile sig_atomic_t restore_index = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t stops = 0;  // how often the terminal was handed back for a stop
  struct sigaction previous[std::size(kHandledSignals)] = {};
  struct sigaction previous_crash[std::size(kCrashSignals)] = {};
};
SessionState Session;

// How long the restore bytes may wait for a terminal that does not read (a stalled link, flow
// control): a signal must still end the program within a second.
constexpr int kRestoreWaitMs = 500;

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Writes what the terminal takes within kRestoreWaitMs of `started_ms`; the rest is dropped.
// Async-signal-safe. The descriptor is made non-blocking only for these writes: a blocking write
// would wait for as long as the terminal does not read.
void WriteWithin(int fd, const char* bytes, size_t size, int64_t started_ms) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return;
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  while (size > 0) {
    ssize_t written = write(fd, bytes, size);
    if (written > 0) {
      bytes += written;
      size -= static_cast<size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written == 0 || errno != EAGAIN) break;
    const int64_t left_ms = kRestoreWaitMs - (NowMs() - started_ms);
    if (left_ms <= 0) break;
    pollfd ready{fd, POLLOUT, 0};
    poll(&ready, 1, static_cast<int>(left_ms));
  }
  fcntl(fd, F_SETFL, flags);
}

bool InForeground() { return tcgetpgrp(STDIN_FILENO) == getpgrp(); }

// Async-signal-safe: the settings first, set at once (TCSAFLUSH would wait for the output to
// drain, for ever on a terminal that does not read) with pending input discarded so that no stray
// keys reach the shell; then the restore bytes, within a bounded wait.
void HandBack() {
  if (Session.modes_taken) {
    tcsetattr(STDIN_FILENO, TCSANOW, &Session.found);
    tcflush(STDIN_FILENO, TCIFLUSH);
    Session.modes_taken = false;
  }
  // In the background the screen is another's: what would restore ours would spoil theirs.
  if (Session.output_takes_sequences && !AnotherJobHasTheTerminal(Session.output_fd)) {
    const int64_t started_ms = NowMs();
    int index = Session.restore_index;
    WriteWithin(Session.output_fd, Session.restore[index], Session.restore_size[index], started_ms);
    WriteWithin(Session.output_fd, seq::kShowCursor.data(), seq::kShowCursor.size(), started_ms);
    WriteWithin(Session.output_fd, seq::kResetAttributes.data(), seq::kResetAttributes.size(),
                started_ms);
  }
}

// Raw mode only where it is needed, a terminal to read keys from, and only while the program is
// the terminal's foreground job: a background job that set the modes would stop (SIGTTOU) and
// take the shell's terminal from it.
void TakeAgain() {
  if (Session.input_is_terminal && InForeground()) {
    tcsetattr(STDIN_FILENO, TCSANOW, &Session.raw);
    Session.modes_taken = true;
  }
}

// Exits that do not come back through the program (a library calling exit) hand the terminal
// back too.
void HandBackAtExit() {
  if (Session.active) HandBack();
}

void OnEndingSignal(int signal_number) {
  HandBack();
  _exit(128 + signal_number);
}

void OnCrash(int signal_number, siginfo_t* info, void*) {
  int saved_errno = errno;
  HandBack();
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (kCrashSignals[i] == signal_number)
      sigaction(signal_number, &Session.previous_crash[i], nullptr);
  }
  // A signal that was sent (abort, kill) is sent again, to the action it had before; a fault
  // comes again by itself when the instruction runs again.
  if (info == nullptr || info->si_code <= 0) raise(signal_number);
  errno = saved_errno;
}

void OnStop(int) {
  int saved_errno = errno;
  HandBack();
  Session.stops = Session.stops + 1;
  // Stop for real: the default action, with the signal let through.
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  kill(getpid(), SIGTSTP);
  // Here again after SIGCONT, which took the terminal back.
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
  errno = saved_errno;
}

void OnContinue(int) {
  int saved_errno = errno;
  TakeAgain();
  Session.resized = 1;  // whatever showed the screen was left, so draw it again
  WakeFromSignal();
  errno = saved_errno;
}

void OnResize(int) {
  Session.resized = 1;
  WakeFromSignal();  // a sleeping key test redraws at once
}

// What every handler of ours blocks while it runs.
void BlockWhileHandling(sigset_t& mask) {
  sigemptyset(&mask);
  // While the terminal is being handed back, no other of our signals cuts in.
  for (int other : kHandledSignals) sigaddset(&mask, other);
  // Handing the settings back from the background must not stop the program.
  sigaddset(&mask, SIGTTOU);
}

void Install(int signal_number, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  BlockWhileHandling(action.sa_mask);
  action.sa_flags = signal_number == SIGWINCH || signal_number == SIGCONT ? SA_RESTART : 0;
  sigaction(signal_number, &action, previous);
}

}  // namespace

TerminalSession::TerminalSession(int output_fd, bool places_characters) {
  Session.input_is_terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &Session.found) == 0;
  Session.output_fd = output_fd;
  Session.output_is_terminal = isatty(output_fd);
  Session.output_takes_sequences = Session.output_is_terminal && places_characters;
  if (Session.input_is_terminal) {
    Session.raw = Session.found;
    Session.raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    Session.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    Session.raw.c_cc[VMIN] = 1;
    Session.raw.c_cc[VTIME] = 0;
  }
  OpenWakePipe();
  // A reader gone away is no reason to die: the output is dropped instead.
  signal(SIGPIPE, SIG_IGN);
  size_t i = 0;
  for (int signal_number : kHandledSignals) {
    bool ending = std::find(std::begin(kEndingSignals), std::end(kEndingSignals), signal_number) !=
                  std::end(kEndingSignals);
    void (*handler)(int) = ending                     ? OnEndingSignal
                           : signal_number == SIGTSTP ? OnStop
                           : signal_number == SIGCONT ? OnContinue
                                                      : OnResize;
    Install(signal_number, handler, &Session.previous[i++]);
  }
  i = 0;
  for (int signal_number : kCrashSignals) {
    struct sigaction action {};
    action.sa_sigaction = OnCrash;
    BlockWhileHandling(action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    sigaction(signal_number, &action, &Session.previous_crash[i++]);
  }
  if (!Session.exit_hook) Session.exit_hook = std::atexit(HandBackAtExit) == 0;
  Session.active = true;
  TakeAgain();
}

void TerminalSession::Restore() {
  if (!Session.active) return;
  Session.active = false;
  // No handler may run between the hand-back and putting the old handlers back.
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  HandBack();
  size_t i = 0;
  for (int signal_number : kHandledSignals)
    sigaction(signal_number, &Session.previous[i++], nullptr);
  i = 0;
  for (int signal_number : kCrashSignals)
    sigaction(signal_number, &Session.previous_crash[i++], nullptr);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void SetTerminalRestoreBytes(std::string_view bytes) {
  int next = 1 - Session.restore_index;
  size_t size = std::min(bytes.size(), kRestoreCapacity);
  if (size > 0) std::memcpy(Session.restore[next], bytes.data(), size);
  Session.restore_size[next] = size;
  Session.restore_index = next;
}

bool TerminalKeysForUs() {
  if (!isatty(STDIN_FILENO)) return true;
  if (!InForeground()) return false;
  if (Session.active && !Session.modes_taken) {
    // A job brought to the foreground since the session began takes the modes now. No handler
    // may see them half taken.
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    TakeAgain();
    sigprocmask(SIG_SETMASK, &before, nullptr);
  }
  return true;
}

int TerminalStops() { return Session.stops; }

bool AnotherJobHasTheTerminal(int fd) {
  const pid_t foreground = tcgetpgrp(fd);
  return foreground != -1 && foreground != getpgrp();
}

bool TakeTerminalResizedFlag() {
  if (!Session.resized) return false;
  Session.resized = 0;
  return true;
}

}  // namespace murvex
