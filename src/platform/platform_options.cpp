#include "platform/platform_options.h"

#include <string_view>

#include "platform/console/printable.h"

namespace murvex {

namespace {

// An option of ours is the exact name, or the name and "=" with a value.
bool Names(std::string_view word, std::string_view name) {
  if (!word.starts_with(name)) return false;
  return word.size() == name.size() || word[name.size()] == '=';
}

// The value after "name=", or nothing when there is no "=".
std::optional<std::string_view> ValueOf(std::string_view word, std::string_view name) {
  if (word.size() == name.size()) return std::nullopt;
  return word.substr(name.size() + 1);
}

std::optional<DisplayChoice> ParseDisplay(std::string_view value) {
  if (value == "auto") return DisplayChoice::Auto;
  if (value == "window") return DisplayChoice::Window;
  if (value == "terminal") return DisplayChoice::Terminal;
  if (value == "none") return DisplayChoice::None;
  return std::nullopt;
}

std::optional<DriveMapping> ParseDrive(std::string_view value) {
  if (value.size() < 3 || value[1] != ':') return std::nullopt;
  char letter = value[0];
  if (letter >= 'a' && letter <= 'e') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'E') return std::nullopt;
  return DriveMapping{.letter = letter, .path = std::string(value.substr(2))};
}

// Takes one word that names one of our options into `options`; false with `error` when it is
// malformed.
bool TakeOption(std::string_view word, PlatformOptions& options, std::string& error) {
  auto fail = [&](std::string_view why) {
    error = "murvex: " + Printable(why) + " (see --help)";
    return false;
  };
  for (auto [name, flag] :
       {std::pair{"--help", &options.show_help}, std::pair{"--version", &options.show_version},
        std::pair{"--drives", &options.list_drives}}) {
    if (!Names(word, name)) continue;
    if (ValueOf(word, name))
      return fail(std::string(name) + " takes no value: " + std::string(word));
    *flag = true;
    return true;
  }
  if (Names(word, "--drive")) {
    auto value = ValueOf(word, "--drive");
    auto mapping = value ? ParseDrive(*value) : std::nullopt;
    if (!mapping) return fail("--drive needs L:PATH with L from A to E: " + std::string(word));
    options.drive_mappings.push_back(*mapping);
    return true;
  }
  if (Names(word, "--display")) {
    auto value = ValueOf(word, "--display");
    auto display = value ? ParseDisplay(*value) : std::nullopt;
    if (!display) {
      return fail("--display needs auto, window, terminal or none: " + std::string(word));
    }
    options.display = *display;
    return true;
  }
  // What remains is --snapshot.
  auto value = ValueOf(word, "--snapshot");
  if (!value || value->empty()) return fail("--snapshot needs a file name: " + std::string(word));
  options.snapshot_path = std::string(*value);
  return true;
}

bool IsOurs(std::string_view word) {
  for (std::string_view name :
       {"--help", "--version", "--drives", "--drive", "--display", "--snapshot"}) {
    if (Names(word, name)) return true;
  }
  return false;
}

}  // namespace

std::optional<PlatformOptions> ParsePlatformOptions(const std::vector<std::string>& arguments,
                                                    std::string& error) {
  PlatformOptions options;
  for (const std::string& word : arguments) {
    // Every other word, "--" words too, is a parameter of the program, which ignores what it
    // does not know.
    if (!IsOurs(word)) {
      options.parameter_words.push_back(word);
      continue;
    }
    if (!TakeOption(word, options, error)) return std::nullopt;
  }
  return options;
}

std::string UsageText() {
  return R"(Usage: murvex [OPTION]... [DRIVE] [/m] [/w]
Shows how full a drive is: a capacity bar, a free and used bar, a disk
cylinder, the figures, the date and a running clock. Any key ends the chart;
then murvex tells how long it ran.

Parameters, read as a DOS command line:
  A to E         the drive to show: a word whose first character is A, B, C,
                 D or E, either case (a:, C:\, d); the last one wins. Without
                 one, the current drive
  /m, /M         monochrome: areas told apart by fill patterns
  /w, /W         first ask for a disk to be inserted and wait for a key
Any other word is ignored.

Options:
  --drive=L:PATH   drive L (A to E) is the file system that holds PATH;
                   repeatable
  --drives         list the drive table and exit
  --display=MODE   where the chart is shown: auto (the default), window,
                   terminal or none
  --snapshot=FILE  write the chart as a PNG image when it closes; a device,
                   FIFO or socket is written into; - is standard output, and
                   the report then goes to standard error
  --help           show this text and exit
  --version        show the version and exit

Drives: the current drive is the file system of the current directory; C is
/; D and E are the first two other mounted file systems on block devices; A
and B are none unless --drive gives them one. A drive without a file system,
or one that does not answer within 2 seconds, is an invalid drive.

A background job (murvex ... &) leaves the terminal to the shell: it reads no
keys there, so every wait for a key ends at once, as at the end of input.

Exit status: 0 after the report and after "Invalid drive given as parameter";
1 when the graphics screen cannot be opened or the display is lost while it
shows the chart; 2 for a malformed option; 3 when the snapshot or standard
output cannot be written; 128 + n when ended by signal n.
)";
}

std::string VersionText() { return std::string("murvex ") + MURVEX_VERSION + "\n"; }

}  // namespace murvex
