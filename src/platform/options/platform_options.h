// The options of the platform layer: every word beginning with "--" up to a bare "--", and "-h"
// and "-V"; an option that takes a value takes it after "=" or as the next word. They are taken out
// of the command line before the program reads its parameters; every other word is a parameter.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/drives/drive_table.h"

namespace murvex {

enum class DisplayChoice { Auto, Window, Terminal, None };
// How the terminal shows the chart: as the terminal's answers say, or forced for one that answers
// wrongly.
enum class TerminalGraphics { Auto, Kitty, Sixel, Blocks };

struct PlatformOptions {
  bool show_help = false;
  bool show_version = false;
  bool list_drives = false;
  bool json = false;              // --drives as JSON
  bool bytes = false;             // --drives in exact bytes rather than readable units
  bool all_file_systems = false;  // --drives: a row for every other mounted file system too
  bool watch = false;             // follow the drive: the figures are asked for again once a second
  DisplayChoice display = DisplayChoice::Auto;
  TerminalGraphics terminal_graphics = TerminalGraphics::Auto;
  std::string snapshot_path;
  std::vector<DriveMapping> drive_mappings;
  std::vector<std::string> parameter_words;  // what remains, in order
};

// Takes the platform's options out of argv[1..]. On an unknown or malformed option returns nothing
// and sets `why` to a one-line message.
std::optional<PlatformOptions> ParsePlatformOptions(const std::vector<std::string>& arguments,
                                                    std::string& why);

}  // namespace murvex
