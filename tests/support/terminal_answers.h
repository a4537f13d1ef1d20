// The answers real terminal emulators gave to the probe's questions, recorded once in each
// (tests/data/terminal_answers/record.sh) and read back here: a table of real terminals for the
// tests, with no emulator needed to run them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace murvex::testing {

// What TIOCGWINSZ said in the terminal: cells, and pixels where the terminal fills them in.
struct RecordedWindowSize {
  int columns = 0;
  int rows = 0;
  int width_px = 0;   // ws_xpixel; 0 where the terminal leaves it unset
  int height_px = 0;  // ws_ypixel
};

struct TerminalAnswers {
  std::string name;    // the file's name without ".answers", e.g. "xterm-vt340"
  std::string source;  // which emulator, its version, and when it was recorded
  // The variables that tell of the terminal, as set there (TERM, COLORTERM, TMUX, ...); one
  // unset there is missing here.
  std::map<std::string, std::string> environment;
  RecordedWindowSize window;
  bool kitty_query = true;  // the questions began with the kitty graphics query
  std::string replies;      // the raw bytes that came back, up to the DA1 reply
  // Where the questions were then asked again through tmux's passthrough, with a plain DA1 after
  // them: the bytes that came back, up to the second DA1 reply.
  std::optional<std::string> passthrough_replies;
  std::string error;  // what is wrong with the file; empty where it was read whole
};

// Reads one recording; a file that cannot be read or is not of the form says so in `error`.
TerminalAnswers ReadTerminalAnswers(const std::string& path);

// Every recording in tests/data/terminal_answers, by file name.
std::vector<std::string> TerminalAnswerFiles();

}  // namespace murvex::testing
