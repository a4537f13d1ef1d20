#include "support/pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

extern char** environ;

namespace murvex::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Stops at 0 because poll takes a negative time as waiting for ever. Less than a millisecond left
// also counts as 0.
int MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Later steps win: the inherited variables, then the removals, then the fixed terminal and locale,
// then the test's own settings, which can override all of these.
std::vector<std::string> ChildEnvironment(const PtyOptions& options) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    size_t equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const std::string& name : options.unset_environment) variables.erase(name);
  variables["TERM"] = "xterm-256color";
  // The emulator reads UTF-8, whatever the test's own locale: a test of another sets it here.
  variables.erase("LC_ALL");
  variables.erase("LC_CTYPE");
  // Decides the character set only because LC_ALL and LC_CTYPE, which outrank LANG, are gone.
  variables["LANG"] = "C.UTF-8";
  for (const auto& [name, value] : options.environment) variables[name] = value;
  std::vector<std::string> out;
  for (const auto& [name, value] : variables) out.push_back(name + "=" + value);
  return out;
}

// The pointers lead into `texts`, which must stay alive and unchanged until the exec. The null at
// the end is how execve finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::string Describe(const ExitStatus& status) {
  return (status.exited ? "exit " : "signal ") + std::to_string(status.code);
}

// Compares field by field, since padding inside the structure could differ between equal settings.
bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::string DescribeSettings(const termios& settings) {
  char text[160];
  std::snprintf(text, sizeof text, "iflag %#o oflag %#o cflag %#o lflag %#o vmin %d vtime %d",
                settings.c_iflag, settings.c_oflag, settings.c_cflag, settings.c_lflag,
                settings.c_cc[VMIN], settings.c_cc[VTIME]);
  return text;
}

// Returns once the program has been executed or has failed to start; in the second case
// start_error_ says why.
PtyProcess::PtyProcess(PtyOptions options)
    : screen_(options.columns, options.rows),
      answers_(options.answers),
      answered_up_to_(options.answers.size(), 0) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(options.columns);
  size.ws_row = static_cast<unsigned short>(options.rows);
  // These are the pixels of the whole terminal: 80 columns of 8 pixels make 640.
  size.ws_xpixel = static_cast<unsigned short>(options.columns * options.cell_width_px);
  size.ws_ypixel = static_cast<unsigned short>(options.rows * options.cell_height_px);
  if (openpty(&master_fd_, &slave_fd_, nullptr, nullptr, &size) != 0) {
    start_error_ = std::string("openpty: ") + std::strerror(errno);
    return;
  }
  // The program is to have the terminal only as its standard streams, through dup2 copies, which
  // do not inherit this flag.
  fcntl(master_fd_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_fd_, F_SETFD, FD_CLOEXEC);
  // ReadOnce reads until nothing is left, which on a blocking descriptor would hang at the last
  // read.
  fcntl(master_fd_, F_SETFL, fcntl(master_fd_, F_GETFL) | O_NONBLOCK);
  // Done before settings_at_start_ is taken, so the adjusted settings are the ones a test compares
  // with later.
  if (options.adjust_settings) {
    termios settings{};
    tcgetattr(slave_fd_, &settings);
    options.adjust_settings(settings);
    tcsetattr(slave_fd_, TCSANOW, &settings);
  }
  tcgetattr(slave_fd_, &settings_at_start_);

  // The program reports a failed exec through exec_pipe; a successful exec closes it. The leader
  // reports the program's pid, then every change of its state, through reports_pipe.
  int errors_pipe[2] = {-1, -1};
  int exec_pipe[2] = {-1, -1};
  int reports_pipe[2] = {-1, -1};
  if ((options.separate_errors && pipe2(errors_pipe, O_CLOEXEC) != 0) ||
      pipe2(exec_pipe, O_CLOEXEC) != 0 || pipe2(reports_pipe, O_CLOEXEC) != 0) {
    start_error_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  const int output_fd =
      options.output_file.empty()
          ? -1
          : open(options.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (!options.output_file.empty() && output_fd < 0) {
    start_error_ = options.output_file + ": " + std::strerror(errno);
    return;
  }

  // Everything the child needs is built before the fork, because allocating memory is not
  // async-signal-safe.
  std::vector<std::string> argument_texts = {options.binary};
  argument_texts.insert(argument_texts.end(), options.arguments.begin(), options.arguments.end());
  std::vector<std::string> environment_texts = ChildEnvironment(options);
  std::vector<char*> argv = Pointers(argument_texts);
  std::vector<char*> envp = Pointers(environment_texts);
  const char* directory =
      options.working_directory.empty() ? nullptr : options.working_directory.c_str();

  leader_pid_ = fork();
  if (leader_pid_ == 0) {
    // The session leader. Only async-signal-safe calls from here on.
    setsid();
    // Only a session leader without a terminal can take one as its controlling terminal, hence
    // setsid first.
    ioctl(slave_fd_, TIOCSCTTY, 0);
    pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      // A process group not yet in the foreground may take it only with SIGTTOU held off.
      sigset_t mask;
      sigemptyset(&mask);
      sigaddset(&mask, SIGTTOU);
      sigprocmask(SIG_BLOCK, &mask, nullptr);
      // Without this the job stays in a background group, since the terminal's foreground group is
      // still the leader's.
      if (options.foreground) tcsetpgrp(slave_fd_, getpid());
      dup2(slave_fd_, 0);
      dup2(output_fd >= 0 ? output_fd : slave_fd_, 1);
      dup2(errors_pipe[1] >= 0 ? errors_pipe[1] : slave_fd_, 2);
      // The signal mask survives execve, so SIGTTOU has to be let through again before the program
      // starts.
      sigemptyset(&mask);
      sigprocmask(SIG_SETMASK, &mask, nullptr);
      // A directory that cannot be entered is reported like a failed exec, with its errno.
      if (directory == nullptr || chdir(directory) == 0) execve(argv[0], argv.data(), envp.data());
      int error = errno;
      ssize_t ignored = write(exec_pipe[1], &error, sizeof error);
      (void)ignored;
      _exit(127);
    }
    // The leader lives as long as the job, so a copy of exec_pipe[1] left open here would keep the
    // parent waiting for the end of that pipe, and errors_pipe[1] would hold the error stream
    // open.
    for (int fd : {master_fd_, errors_pipe[0], errors_pipe[1], exec_pipe[0], exec_pipe[1],
                   reports_pipe[0], output_fd}) {
      if (fd >= 0) close(fd);
    }
    // The leader's own group is in the background while the job has the terminal.
    sigset_t no_ttou;
    sigemptyset(&no_ttou);
    sigaddset(&no_ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &no_ttou, nullptr);
    if (job < 0) _exit(1);
    // Both the job and the leader set the group, so it exists whichever of them runs first.
    setpgid(job, job);
    if (write(reports_pipe[1], &job, sizeof job) != static_cast<ssize_t>(sizeof job)) _exit(1);
    for (;;) {
      int raw = 0;
      pid_t changed = waitpid(job, &raw, WUNTRACED | WCONTINUED);
      if (changed < 0 && errno == EINTR) continue;
      if (changed < 0) _exit(1);
      // Done before the stop is reported, so a test that learns of the stop finds the terminal
      // already taken. The leader can do this from the background because it blocks SIGTTOU.
      if (WIFSTOPPED(raw) && options.shell_takes_the_terminal_at_a_stop) {
        tcsetpgrp(slave_fd_, getpgrp());
      }
      if (write(reports_pipe[1], &raw, sizeof raw) != static_cast<ssize_t>(sizeof raw)) _exit(1);
      if (WIFEXITED(raw) || WIFSIGNALED(raw)) _exit(0);
    }
  }
  // With the parent's write ends closed, its reads end when the children's copies are gone.
  for (int fd : {exec_pipe[1], reports_pipe[1], errors_pipe[1], output_fd}) {
    if (fd >= 0) close(fd);
  }
  errors_fd_ = errors_pipe[0];
  reports_fd_ = reports_pipe[0];
  if (leader_pid_ < 0) {
    start_error_ = std::string("fork: ") + std::strerror(errno);
    close(exec_pipe[0]);
    return;
  }
  auto read_fully = [](int fd, void* out, size_t length) {
    ssize_t got;
    do {
      got = read(fd, out, length);
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(length);
  };
  // The pid comes first, then this waits for the exec: an end of file without data means it
  // succeeded, a whole errno means it failed.
  bool have_job = read_fully(reports_fd_, &job_pid_, sizeof job_pid_);
  int error = 0;
  bool exec_failed = read_fully(exec_pipe[0], &error, sizeof error);
  close(exec_pipe[0]);
  // Made non-blocking only now, because the reads above had to wait.
  for (int fd : {errors_fd_, reports_fd_}) {
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  if (!have_job) {
    job_pid_ = -1;
    start_error_ = "the session leader could not start the program";
  } else if (exec_failed) {
    start_error_ = "cannot run " + options.binary + ": " + std::strerror(error);
  }
  if (!start_error_.empty()) {
    if (job_pid_ > 0) kill(job_pid_, SIGKILL);
    ReapLeader();
  }
}

PtyProcess::~PtyProcess() {
  // ReapLeader waits without a limit and the leader ends only after the job, so a job still
  // running has to be killed first.
  if (job_pid_ > 0 && !status_) kill(job_pid_, SIGKILL);
  ReapLeader();
  for (int fd : {master_fd_, slave_fd_, errors_fd_, reports_fd_}) {
    if (fd >= 0) close(fd);
  }
}

// Retries until all bytes are written. When the terminal's input is full it takes output
// meanwhile, as the program may be stuck writing and so not reading. Any other error drops the
// rest.
void PtyProcess::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(master_fd_, bytes.data(), bytes.size());
    if (written < 0 && (errno == EINTR || errno == EAGAIN)) {
      ReadOnce(1);  // the program may be waiting for us to take its output
      continue;
    }
    if (written < 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

void PtyProcess::Resize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  // The emulator changes size before the program hears of it, so the redraw that follows is laid
  // out at the new size.
  screen_.Resize(columns, rows);
  // The kernel tells the foreground process group with SIGWINCH.
  ioctl(master_fd_, TIOCSWINSZ, &size);
}

// Goes to the program alone, not its group, and only until its end is known, since the pid may
// then pass to another process.
void PtyProcess::Signal(int signal_number) {
  if (job_pid_ > 0 && !status_) kill(job_pid_, signal_number);
}

// Waits up to wait_ms for something to arrive, then takes all there is. True means output or
// errors came in; a state report alone gives false.
bool PtyProcess::ReadOnce(int wait_ms) {
  pollfd fds[3] = {{master_fd_, POLLIN, 0}, {reports_fd_, POLLIN, 0}, {errors_fd_, POLLIN, 0}};
  nfds_t count = errors_fd_ >= 0 ? 3 : 2;
  if (poll(fds, count, wait_ms) <= 0) return false;
  ReadReports();
  bool got_any = false;
  char buffer[4096];
  for (;;) {
    ssize_t got = read(master_fd_, buffer, sizeof buffer);
    if (got <= 0) break;
    got_any = true;
    std::string_view bytes(buffer, static_cast<size_t>(got));
    output_.append(bytes);
    screen_.Feed(bytes);
  }
  if (errors_fd_ >= 0) {
    for (;;) {
      ssize_t got = read(errors_fd_, buffer, sizeof buffer);
      if (got <= 0) break;
      got_any = true;
      errors_.append(buffer, static_cast<size_t>(got));
    }
  }
  // A real terminal answers the program's status queries.
  std::string replies = screen_.TakeReplies();
  // Scripted answers replace the emulator's replies altogether. Each question is looked for in the
  // whole output from just after its last match, so one split over two reads is still found and
  // none is answered twice. A call answers each entry at most once.
  if (!answers_.empty()) {
    replies.clear();
    for (size_t i = 0; i < answers_.size(); ++i) {
      const size_t at = output_.find(answers_[i].question, answered_up_to_[i]);
      if (at == std::string::npos) continue;
      answered_up_to_[i] = at + answers_[i].question.size();
      replies += answers_[i].reply;
    }
  }
  if (!replies.empty()) Send(replies);
  return got_any;
}

void PtyProcess::ReadReports() {
  int raw = 0;
  // Each report is one raw wait status, small enough for the pipe to pass whole. Nothing more is
  // read once the end is known, as that report is the last.
  while (reports_fd_ >= 0 && !status_ && read(reports_fd_, &raw, sizeof raw) == sizeof raw) {
    if (WIFSTOPPED(raw)) stopped_ = true;
    if (WIFCONTINUED(raw)) stopped_ = false;
    if (WIFEXITED(raw)) status_ = ExitStatus{.exited = true, .code = WEXITSTATUS(raw)};
    if (WIFSIGNALED(raw)) status_ = ExitStatus{.exited = false, .code = WTERMSIG(raw)};
  }
}

// The leader writes its final report before it exits, so reading the pipe after the wait finds the
// status. A second call does nothing.
void PtyProcess::ReapLeader() {
  if (leader_pid_ <= 0) return;
  pid_t done;
  do {
    done = waitpid(leader_pid_, nullptr, 0);
  } while (done < 0 && errno == EINTR);
  leader_pid_ = -1;
  ReadReports();
}

bool PtyProcess::Running() {
  ReadReports();
  return job_pid_ > 0 && !status_;
}

// The condition is tested before anything is read, so it may hold at once. If the program ends
// first, its remaining output is taken in and the condition gets one last test.
bool PtyProcess::WaitUntil(const std::function<bool(const VtermScreen&)>& done,
                           std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (done(screen_)) return true;
    if (!Running()) {
      // Whatever it wrote before it ended is still to be read.
      while (ReadOnce(20)) {
      }
      return done(screen_);
    }
    int left = MsLeft(deadline);
    if (left == 0) return false;
    // The 20 ms limit lets conditions on something other than output, such as the terminal's
    // settings, be tested again while the program is silent.
    ReadOnce(std::min(left, 20));
  }
}

bool PtyProcess::WaitForText(std::string_view text, std::chrono::milliseconds timeout) {
  return WaitUntil([text](const VtermScreen& screen) { return screen.Contains(text); }, timeout);
}

bool PtyProcess::WaitForRawMode(std::chrono::milliseconds timeout) {
  return WaitUntil(
      [this](const VtermScreen&) { return (SettingsNow().c_lflag & (ICANON | ECHO)) == 0; },
      timeout);
}

bool PtyProcess::WaitForStopped(bool stopped, std::chrono::milliseconds timeout) {
  return WaitUntil([this, stopped](const VtermScreen&) { return stopped_ == stopped; }, timeout);
}

// Lasts the full duration, even when the program falls silent or ends.
void PtyProcess::Pump(std::chrono::milliseconds duration) {
  const auto deadline = Clock::now() + duration;
  while (MsLeft(deadline) > 0) ReadOnce(std::min(MsLeft(deadline), 20));
}

// Takes output while it waits, so a full terminal cannot hold the program up. At the deadline the
// program is killed and nothing is returned, although status_ then records the killing signal.
std::optional<ExitStatus> PtyProcess::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Running()) {
    if (MsLeft(deadline) == 0) {
      kill(job_pid_, SIGKILL);
      ReapLeader();
      return std::nullopt;
    }
    ReadOnce(std::min(MsLeft(deadline), 20));
  }
  while (ReadOnce(20)) {
  }
  ReapLeader();
  return status_;
}

// Has the effect of Ctrl-S and Ctrl-Q: while suspended, the program's writes to the terminal come
// to block.
void PtyProcess::SuspendOutput(bool suspended) { tcflow(slave_fd_, suspended ? TCOOFF : TCOON); }

bool PtyProcess::WaitForBlockedWrite(std::chrono::milliseconds timeout) {
  // The system call a process waits in, and its first argument: "1 0x1 ..." for write(1, ...).
  const std::string path = "/proc/" + std::to_string(job_pid_) + "/syscall";
  const std::string in_write = std::to_string(SYS_write) + " 0x1 ";
  const auto deadline = Clock::now() + timeout;
  // Nothing is read from the terminal here, as taking output could release the very write being
  // waited for.
  while (Running() && MsLeft(deadline) > 0) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    if (line.starts_with(in_write)) return true;
    poll(nullptr, 0, 10);
  }
  return false;
}

// Like WaitForExit, but leaves the output where it is, so a program whose writes are blocked has
// to end without anyone reading them. Only the leader's reports are watched.
std::optional<ExitStatus> PtyProcess::WaitForExitUnread(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Running()) {
    if (MsLeft(deadline) == 0) {
      kill(job_pid_, SIGKILL);
      ReapLeader();
      return std::nullopt;
    }
    pollfd reports{reports_fd_, POLLIN, 0};
    poll(&reports, 1, std::min(MsLeft(deadline), 20));
  }
  return status_;
}

// Asks through the test's own slave descriptor, which stays open, so the settings can still be
// read after the program has ended.
termios PtyProcess::SettingsNow() const {
  termios settings{};
  tcgetattr(slave_fd_, &settings);
  return settings;
}

}  // namespace murvex::testing
