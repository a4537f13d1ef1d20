// A real terminal emulator (xterm, kitty) on the test's X server, running one command, for as
// long as the object lives.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace murvex::testing {

// `program` is on PATH.
bool OnPath(const std::string& program);

// The emulators the tests start on the X server.
enum class EmulatorProgram { kKitty, kXterm, kKonsole };
// Its name on PATH: "kitty", "xterm", "konsole".
const char* ProgramName(EmulatorProgram program);

// How the emulator's window is set up. Sizes are in cells for xterm and in pixels for kitty; the
// switches that name one emulator mean nothing to the other.
struct TerminalLook {
  const char* title = "";
  // "#rrggbb"; a colour of no palette lets a test find what the program drew.
  const char* background = "";
  // Text and cursor in the background colour too, so that only pictures show.
  bool text_in_background = false;
  int columns = 0, rows = 0;       // xterm, konsole
  int width = 0, height = 0;       // kitty
  bool sixel = false;              // xterm as a VT340, with room for a whole chart's picture
  bool window_ops = false;         // xterm answers questions about its window
  bool no_border = false;          // xterm without its inner border
  bool cells_from_corner = false;  // kitty counts its cells from the window's corner
};

// What a command run in the emulator left in a file (its output, its exit status), whole; empty
// when the file is not there yet.
std::string ReadAll(const std::filesystem::path& path);
// Polls `done` every 50 ms for at most `timeout`: the emulator's command runs on its own clock.
bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// The command line that starts `program` as `look` says, running `command` with sh.
std::vector<std::string> EmulatorArguments(EmulatorProgram program, const TerminalLook& look,
                                           const std::string& command);

// The title of the window `program` shows for `look` (konsole adds its own name).
std::string WindowTitle(EmulatorProgram program, const TerminalLook& look);

class TerminalEmulator {
 public:
  // Runs `argv` (argv[0] looked up on PATH) with DISPLAY = `display` and `environment` over the
  // test's own; its output goes to /dev/null.
  TerminalEmulator(const std::vector<std::string>& argv, const std::string& display,
                   const std::map<std::string, std::string>& environment = {});
  // `program` as `look` says, running `command`, with software GL (Xvfb has no other) and TERM
  // xterm-256color unless `environment` says otherwise.
  TerminalEmulator(EmulatorProgram program, const TerminalLook& look, const std::string& command,
                   const std::string& display,
                   const std::map<std::string, std::string>& environment = {});
  // Ends it and everything it started.
  ~TerminalEmulator();
  TerminalEmulator(const TerminalEmulator&) = delete;
  TerminalEmulator& operator=(const TerminalEmulator&) = delete;

  const std::string& StartError() const { return start_error_; }
  bool Running();

 private:
  void Start(const std::vector<std::string>& argv, const std::string& display,
             const std::map<std::string, std::string>& environment);
  void End();

  pid_t pid_ = -1;
  // konsole's profile and colours, which it reads from files only: a folder of the object's own.
  std::filesystem::path settings_;
  std::string start_error_;
};

}  // namespace murvex::testing
