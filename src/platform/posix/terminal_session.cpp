#include "platform/posix/terminal_session.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/console/terminal_sequences.h"
#include "platform/posix/wake_pipe.h"

namespace murvex {

namespace {

// Longer restore bytes are cut: the view's need a few dozen.
constexpr size_t kRestoreCapacity = 512;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};

// Everything a signal handler reads, in static storage, written before the handlers go in.
struct SessionState {
  bool active = false;
  bool input_is_terminal = false;
  bool output_is_terminal = false;
  termios found{};  // the settings as the program found them
  termios raw{};
  // Two buffers: SetTerminalRestoreBytes fills the one not in use, then switches, so a handler
  // always sees whole bytes.
  char restore[2][kRestoreCapacity] = {};
  size_t restore_size[2] = {0, 0};
  volatile sig_atomic_t restore_index = 0;
  volatile sig_atomic_t resized = 0;
  struct sigaction previous[std::size(kHandledSignals)] = {};
};
SessionState Session;

void WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
}

// Async-signal-safe: write and tcsetattr only.
void HandBack() {
  if (Session.output_is_terminal) {
    int index = Session.restore_index;
    WriteAll(STDOUT_FILENO, Session.restore[index], Session.restore_size[index]);
    WriteAll(STDOUT_FILENO, seq::kShowCursor.data(), seq::kShowCursor.size());
    WriteAll(STDOUT_FILENO, seq::kResetAttributes.data(), seq::kResetAttributes.size());
  }
  if (Session.input_is_terminal) tcsetattr(STDIN_FILENO, TCSAFLUSH, &Session.found);
}

void TakeAgain() {
  if (Session.input_is_terminal) tcsetattr(STDIN_FILENO, TCSANOW, &Session.raw);
}

void OnEndingSignal(int signal_number) {
  HandBack();
  _exit(128 + signal_number);
}

void OnStop(int) {
  int saved_errno = errno;
  HandBack();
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

void Install(int signal_number, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // While the terminal is being handed back, no other of our signals cuts in.
  for (int other : kHandledSignals) sigaddset(&action.sa_mask, other);
  action.sa_flags = signal_number == SIGWINCH || signal_number == SIGCONT ? SA_RESTART : 0;
  sigaction(signal_number, &action, previous);
}

}  // namespace

TerminalSession::TerminalSession() {
  Session.input_is_terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &Session.found) == 0;
  Session.output_is_terminal = isatty(STDOUT_FILENO);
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
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void SetTerminalRestoreBytes(std::string_view bytes) {
  int next = 1 - Session.restore_index;
  size_t size = std::min(bytes.size(), kRestoreCapacity);
  if (size > 0) std::memcpy(Session.restore[next], bytes.data(), size);
  Session.restore_size[next] = size;
  Session.restore_index = next;
}

bool TakeTerminalResizedFlag() {
  if (!Session.resized) return false;
  Session.resized = 0;
  return true;
}

}  // namespace murvex
