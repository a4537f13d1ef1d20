/*
 * Sorts the command line into platform options and parameter words, and supplies the help and
 * version texts. ParsePlatformOptions walks the words once, left to right, and hands each one
 * beginning with "--" to TakeOption, which matches the name, parses the value and writes the
 * field. The first bad word stops the walk: its message goes into the caller's error string and
 * the options gathered so far are dropped, even a --help. Rules that join two options are checked
 * after the walk.
 */
#include "platform/platform_options.h"

#include <string_view>

#include "platform/console/printable.h"

namespace murvex {

namespace {

// An option of ours is the exact name, or the name and "=" with a value.
bool Names(std::string_view word, std::string_view name) {
  // For the name --drive, the word --drives passes this test but has an s where only the end or
  // "=" may follow, so it does not match. The size is compared before the character is read, which
  // keeps the index inside the word.
  if (!word.starts_with(name)) return false;
  return word.size() == name.size() || word[name.size()] == '=';
}

// The value after "name=", or nothing when there is no "=".
std::optional<std::string_view> ValueOf(std::string_view word, std::string_view name) {
  // Expects a word that Names accepted. "--drive" gives nothing, while "--drive=" gives an empty
  // value, so callers can tell the two apart.
  if (word.size() == name.size()) return std::nullopt;
  return word.substr(name.size() + 1);
}

// The match is exact, including case: "Window" or an empty value gives nothing, which TakeOption
// turns into an error.
std::optional<DisplayChoice> ParseDisplay(std::string_view value) {
  if (value == "auto") return DisplayChoice::Auto;
  if (value == "window") return DisplayChoice::Window;
  if (value == "terminal") return DisplayChoice::Terminal;
  if (value == "none") return DisplayChoice::None;
  return std::nullopt;
}

std::optional<TerminalGraphics> ParseTerminalGraphics(std::string_view value) {
  if (value == "auto") return TerminalGraphics::Auto;
  if (value == "kitty") return TerminalGraphics::Kitty;
  if (value == "sixel") return TerminalGraphics::Sixel;
  if (value == "blocks") return TerminalGraphics::Blocks;
  return std::nullopt;
}

// Splits L:PATH. "c:/mnt" gives the letter C and the path /mnt; "c:" is refused, since three
// characters are the least that leave a path. Whether the path exists is not looked at here.
std::optional<DriveMapping> ParseDrive(std::string_view value) {
  if (value.size() < 3 || value[1] != ':') return std::nullopt;
  char letter = value[0];
  // Only a to e are raised to capitals, so an f stays as it is and fails the range test that
  // follows.
  if (letter >= 'a' && letter <= 'e') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'E') return std::nullopt;
  return DriveMapping{.letter = letter, .path = std::string(value.substr(2))};
}

// Returns false in every case, so TakeOption can set the message and refuse the word in one return
// statement. The reason may quote the user's own word, and it passes through Printable before it
// is stored.
bool Fail(std::string& error, std::string_view why) {
  error = "murvex: " + Printable(why) + " (see --help)";
  return false;
}

// Takes one word that begins with "--" into `options`; false with `error` when it is unknown or
// malformed.
bool TakeOption(std::string_view word, PlatformOptions& options, std::string& error) {
  auto fail = [&](std::string_view why) { return Fail(error, why); };
  // Each name is paired with the address of the flag it sets, so a further option without a value
  // needs only another pair. Giving such an option twice changes nothing.
  for (auto [name, flag] :
       {std::pair{"--help", &options.show_help}, std::pair{"--version", &options.show_version},
        std::pair{"--drives", &options.list_drives}, std::pair{"--json", &options.json}}) {
    if (!Names(word, name)) continue;
    // A value where none belongs is a mistake to point out, not one to guess the meaning of.
    if (ValueOf(word, name))
      return fail(std::string(name) + " takes no value: " + std::string(word));
    *flag = true;
    return true;
  }
  if (Names(word, "--drive")) {
    auto value = ValueOf(word, "--drive");
    // A missing value and a malformed one both end as an empty mapping and share one message.
    auto mapping = value ? ParseDrive(*value) : std::nullopt;
    if (!mapping) return fail("--drive needs L:PATH with L from A to E: " + std::string(word));
    // Mappings are collected in the order given, and two for the same letter are both kept.
    options.drive_mappings.push_back(*mapping);
    return true;
  }
  if (Names(word, "--display")) {
    auto value = ValueOf(word, "--display");
    auto display = value ? ParseDisplay(*value) : std::nullopt;
    if (!display) {
      return fail("--display needs auto, window, terminal or none: " + std::string(word));
    }
    // Written only once the value has parsed. A repeated --display overwrites the earlier one, as
    // --terminal-graphics and --snapshot do.
    options.display = *display;
    return true;
  }
  if (Names(word, "--terminal-graphics")) {
    auto value = ValueOf(word, "--terminal-graphics");
    auto graphics = value ? ParseTerminalGraphics(*value) : std::nullopt;
    if (!graphics) {
      return fail("--terminal-graphics needs auto, kitty, sixel or blocks: " + std::string(word));
    }
    options.terminal_graphics = *graphics;
    return true;
  }
  if (Names(word, "--snapshot")) {
    auto value = ValueOf(word, "--snapshot");
    // Refusing an empty name keeps an empty snapshot_path meaning that no snapshot was asked for.
    if (!value || value->empty()) return fail("--snapshot needs a file name: " + std::string(word));
    options.snapshot_path = std::string(*value);
    return true;
  }
  return fail("unknown option '" + std::string(word) + "'");
}

}  // namespace

std::optional<PlatformOptions> ParsePlatformOptions(const std::vector<std::string>& arguments,
                                                    std::string& error) {
  PlatformOptions options;
  bool options_ended = false;
  for (const std::string& word : arguments) {
    if (options_ended) {
      options.parameter_words.push_back(word);
    } else if (word == "--") {
      // The first bare "--" is itself dropped. After it everything is a parameter, so "-- --json"
      // leaves --json as a parameter word, and a second "--" is kept as one too.
      options_ended = true;
    } else if (word == "-h") {
      options.show_help = true;
    } else if (word == "-V") {
      options.show_version = true;
    } else if (word.starts_with("--")) {
      // Words beginning with "--" are ours, so a mistyped option is an error rather than a DOS
      // word that is quietly ignored; every other word goes to the program's command line.
      if (!TakeOption(word, options, error)) return std::nullopt;
    } else {
      // Single-dash words other than -h and -V land here as well, so "-hV" is a parameter and not
      // two options.
      options.parameter_words.push_back(word);
    }
  }
  // Tested after the loop so that --json may stand before or after --drives.
  if (options.json && !options.list_drives) {
    Fail(error, "--json goes with --drives");
    return std::nullopt;
  }
  return options;
}

// A raw string literal: spaces, line breaks and backslashes are printed as typed. The option names
// and values in it are written by hand and have to follow TakeOption.
std::string UsageText() {
  return R"(Usage: murvex [OPTION]... [--] [DRIVE] [/m] [/w]
Shows how full a drive is: a capacity bar, a free and used bar, a disk
cylinder, the figures, the date and a running clock. Any key ends the chart;
then murvex tells how long it ran.

Parameters, read as a DOS command line:
  A to E         the drive to show: a word whose first character is A, B, C,
                 D or E, either case (a:, C:\, d); the last one wins. Without
                 one, the current drive
  /m, /M         monochrome: areas told apart by fill patterns
  /w, /W         first ask for a disk to be inserted and wait for a key
Any other word is ignored, but one beginning with -- is an option; after a
bare --, every word is a parameter.

Options:
  --drive=L:PATH   drive L (A to E) is the file system that holds PATH;
                   repeatable
  --drives         list the drive table and exit
  --json           with --drives: the table as JSON, one drive a line
  --display=MODE   where the chart is shown: auto (the default), window,
                   terminal or none
  --terminal-graphics=KIND
                   how a terminal shows it: auto (the default: the exact
                   picture where the terminal answers that it shows kitty
                   graphics or sixel, else character blocks), kitty, sixel
                   or blocks
  --snapshot=FILE  write the chart as a PNG image when it closes; a device,
                   FIFO or socket is written into; - is standard output, and
                   the report then goes to standard error
  -h, --help       show this text and exit
  -V, --version    show the version and exit

Drives: the current drive is the file system of the current directory; C is
/; D and E are the first two other mounted file systems on block devices; A
and B are none unless --drive gives them one. A drive without a file system,
or one that does not answer within 2 seconds, is an invalid drive.

A background job (murvex ... &) leaves the terminal to the shell: it reads no
keys there, so every wait for a key ends at once, as at the end of input.

Exit status:
  0      the chart ended by a key or by closing the window; "Invalid drive
         given as parameter"; --help, --version, --drives
  1      the graphics screen cannot be opened (the "BGI Error" line), or the
         display was lost while it showed the chart
  2      a malformed or unknown option
  3      output could not be written: the snapshot, or standard output (help,
         version, drive table, report)
  128+n  ended by signal n, after the terminal was handed back
)";
}

std::string VersionText() { return std::string("murvex ") + MURVEX_VERSION + "\n"; }

}  // namespace murvex
