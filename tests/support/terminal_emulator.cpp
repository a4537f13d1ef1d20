/*
 * Runs a terminal emulator as a child process in a process group of its own, and ends that group
 * when the object goes. One constructor derives the command line, the environment and, for
 * konsole, a settings folder from a TerminalLook; the other takes argv and environment as they
 * are. Both hand over to Start, which forks. From then on pid_ is the state that Running and End
 * share: it is positive while there is a child left to wait for. The helpers at the end let a test
 * wait for what the emulator's command writes to a file.
 */
#include "support/terminal_emulator.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace murvex::testing {

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream directories(path != nullptr ? path : "/usr/bin:/bin");
  std::string directory;
  // An empty entry, as in the middle of "/usr/bin::/bin", is skipped and not taken as the current
  // directory.
  while (std::getline(directories, directory, ':')) {
    if (!directory.empty() && access((directory + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

const char* ProgramName(EmulatorProgram program) {
  switch (program) {
    case EmulatorProgram::kKitty:
      return "kitty";
    case EmulatorProgram::kKonsole:
      return "konsole";
    case EmulatorProgram::kXterm:
      break;
  }
  return "xterm";
}

std::string WindowTitle(EmulatorProgram program, const TerminalLook& look) {
  if (program == EmulatorProgram::kKonsole) return std::string(look.title) + " \u2014 Konsole";
  return look.title;
}

std::vector<std::string> EmulatorArguments(EmulatorProgram program, const TerminalLook& look,
                                           const std::string& command) {
  const std::string background = look.background;
  if (program == EmulatorProgram::kKitty) {
    std::vector<std::string> argv = {"kitty", "--title", look.title, "-o",
                                     "background=" + background};
    if (look.text_in_background) {
      argv.insert(argv.end(), {"-o", "foreground=" + background, "-o", "cursor=" + background});
    }
    argv.insert(argv.end(), {"-o", "initial_window_width=" + std::to_string(look.width), "-o",
                             "initial_window_height=" + std::to_string(look.height), "-o",
                             "remember_window_size=no"});
    if (look.cells_from_corner) argv.insert(argv.end(), {"-o", "placement_strategy=top-left"});
    argv.insert(argv.end(), {"sh", "-c", command});
    return argv;
  }
  // With --nofork konsole stays in the process that Start forked, so that pid_ goes on naming the
  // emulator.
  if (program == EmulatorProgram::kKonsole) {
    // The look is in the profile that the constructor writes.
    return {"konsole", "--profile", "MurvexTest", "--hide-menubar", "--hide-tabbar", "--nofork",
            "-e",      "sh",        "-c",         command};
  }
  std::vector<std::string> argv = {"xterm"};
  if (look.sixel) {
    argv.insert(argv.end(), {"-ti", "vt340", "-xrm", "XTerm*maxGraphicSize: 2000x2000"});
  }
  if (look.window_ops) argv.insert(argv.end(), {"-xrm", "XTerm*allowWindowOps: true"});
  if (look.no_border) argv.insert(argv.end(), {"-b", "0"});
  argv.insert(argv.end(), {"-bg", background});
  if (look.text_in_background) argv.insert(argv.end(), {"-fg", background});
  // xterm takes all that follows -e as the command to run, so these come after every other option.
  argv.insert(argv.end(),
              {"-geometry", std::to_string(look.columns) + "x" + std::to_string(look.rows),
               "-title", look.title, "-e", "sh", "-c", command});
  return argv;
}

namespace {

// "#rrggbb" as konsole's colour schemes write it: "r,g,b".
std::string DecimalRgb(const std::string& hex) {
  // Skips the '#' and takes the rest as one number: "#1a2b3c" becomes 0x1a2b3c and gives
  // "26,43,60". The first character is skipped unread, so `hex` must not be empty.
  const unsigned long value = std::strtoul(hex.c_str() + 1, nullptr, 16);
  return std::to_string((value >> 16) & 255) + "," + std::to_string((value >> 8) & 255) + "," +
         std::to_string(value & 255);
}

// konsole's profile for `look` in `folder`, as its data folder (XDG_DATA_HOME).
void WriteKonsoleProfile(const std::filesystem::path& folder, const TerminalLook& look) {
  std::filesystem::create_directories(folder / "data" / "konsole");
  std::filesystem::create_directories(folder / "config");
  const std::string background = DecimalRgb(look.background);
  const std::string text = look.text_in_background ? background : "255,255,255";
  std::ofstream colors(folder / "data" / "konsole" / "MurvexTest.colorscheme");
  colors << "[General]\nDescription=MurvexTest\nOpacity=1\n";
  // The intense and faint variants get the same colour, so that bold or dim cells look no
  // different from plain ones.
  for (const char* name : {"Background", "BackgroundIntense", "BackgroundFaint"}) {
    colors << "[" << name << "]\nColor=" << background << "\n";
  }
  for (const char* name : {"Foreground", "ForegroundIntense", "ForegroundFaint"}) {
    colors << "[" << name << "]\nColor=" << text << "\n";
  }
  // No toolbars: the window shows the terminal only. konsole takes a user's description of its
  // window and of a session's part over its own where it is of a later version.
  std::filesystem::create_directories(folder / "data" / "kxmlgui5" / "konsole");
  for (const char* part : {"konsole", "session"}) {
    std::ofstream(folder / "data" / "kxmlgui5" / "konsole" / (std::string(part) + "ui.rc"))
        << "<!DOCTYPE gui SYSTEM \"kpartgui.dtd\">\n<gui name=\"" << part
        << "\" version=\"999\"><MenuBar/></gui>\n";
  }
  // The name MurvexTest ties three places together: this file, the --profile argument in
  // EmulatorArguments, and the colour scheme written above. The tab title formats put look.title
  // into the window title, where WindowTitle expects it.
  std::ofstream(folder / "data" / "konsole" / "MurvexTest.profile")
      << "[General]\nName=MurvexTest\nParent=FALLBACK/\nTerminalColumns=" << look.columns
      << "\nTerminalRows=" << look.rows << "\nLocalTabTitleFormat=" << look.title
      << "\nRemoteTabTitleFormat=" << look.title
      << "\nTerminalMargin=0\nShowTerminalSizeHint=false\n[Appearance]\nColorScheme=MurvexTest\n["
         "Scrolling]\n"
         "ScrollBarPosition=2\n";
}

std::map<std::string, std::string> WithTerminalDefaults(
    const std::map<std::string, std::string>& environment) {
  // A UTF-8 locale, as a desktop's terminal has, whatever the test's own.
  std::map<std::string, std::string> all = {
      {"LIBGL_ALWAYS_SOFTWARE", "1"}, {"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}};
  // The caller's values go in last and so replace the defaults.
  for (const auto& [name, value] : environment) all[name] = value;
  return all;
}

}  // namespace

TerminalEmulator::TerminalEmulator(EmulatorProgram program, const TerminalLook& look,
                                   const std::string& command, const std::string& display,
                                   const std::map<std::string, std::string>& environment) {
  std::map<std::string, std::string> all = WithTerminalDefaults(environment);
  if (program == EmulatorProgram::kKonsole) {
    // The process id and this count make the folder name unique among test processes running at
    // once and among objects within one of them.
    static int made = 0;
    settings_ = std::filesystem::temp_directory_path() /
                ("murvex_konsole_" + std::to_string(getpid()) + "_" + std::to_string(++made));
    WriteKonsoleProfile(settings_, look);
    // Set after the merge, so these win over the caller's values: konsole has to read the folder
    // just written, and Qt has to use X11, where DISPLAY counts.
    all["XDG_DATA_HOME"] = (settings_ / "data").string();
    all["XDG_CONFIG_HOME"] = (settings_ / "config").string();
    all["QT_QPA_PLATFORM"] = "xcb";
  }
  Start(EmulatorArguments(program, look, command), display, all);
}

TerminalEmulator::TerminalEmulator(const std::vector<std::string>& argv, const std::string& display,
                                   const std::map<std::string, std::string>& environment) {
  Start(argv, display, environment);
}

void TerminalEmulator::Start(const std::vector<std::string>& argv, const std::string& display,
                             const std::map<std::string, std::string>& environment) {
  pid_ = fork();
  if (pid_ < 0) {
    start_error_ = std::string("fork: ") + std::strerror(errno);
    return;
  }
  if (pid_ == 0) {
    // A group of its own, so that the end takes everything it started.
    setpgid(0, 0);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    setenv("DISPLAY", display.c_str(), 1);
    // A toolkit that finds a Wayland display may prefer it to the X server named in DISPLAY.
    unsetenv("WAYLAND_DISPLAY");
    // LC_ALL and LC_CTYPE would both override LANG. They are cleared before the loop below, so
    // that `environment` can still set them.
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp failed. _exit leaves out the exit handlers and buffered output that
    // the child copied from the test. The failure does not show in start_error_, only in Running
    // turning false.
    _exit(127);
  }
  // Parent and child both set the group, since either may run first; End can then signal the group
  // however early it is called.
  setpgid(pid_, pid_);
}

bool TerminalEmulator::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  // With WNOHANG this returns 0 while the child runs and its pid once it has ended. That also
  // reaps it, after which the system may give the number to another process, so pid_ is cleared
  // and End will not signal it.
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

TerminalEmulator::~TerminalEmulator() {
  // The emulator is ended before its settings folder is removed, as it may still be using the
  // files. The error_code form keeps a failed removal from throwing out of the destructor.
  End();
  std::error_code ignored;
  if (!settings_.empty()) std::filesystem::remove_all(settings_, ignored);
}

void TerminalEmulator::End() {
  // The guard matters for the sign below: a pid_ of -1 would make kill address process 1, and 0
  // the test's own group.
  if (pid_ <= 0) return;
  // A negative number addresses the whole group, so the shell and the command inside the emulator
  // get the signal too, unless they moved to another group.
  kill(-pid_, SIGTERM);
  // A terminal that ignores SIGTERM is killed after a generous second.
  for (int tries = 0; tries < 100; ++tries) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(-pid_, SIGKILL);
  // SIGKILL cannot be ignored, so this wait can block; it leaves no zombie behind.
  waitpid(pid_, nullptr, 0);
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  // For a missing or empty file this inserts nothing and the result is "", so a caller cannot tell
  // the two apart.
  text << file.rdbuf();
  return text.str();
}

bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // `done` is asked before the clock, so it runs at least once even with a zero timeout, and once
  // more after the last sleep. With 120 ms it is asked at about 0, 50, 100 and 150 ms, and only
  // then does the wait give up.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace murvex::testing
