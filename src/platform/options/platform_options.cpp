#include "platform/options/platform_options.h"

#include <string_view>

#include "platform/characters/printable.h"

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

std::optional<TerminalGraphics> ParseTerminalGraphics(std::string_view value) {
  if (value == "auto") return TerminalGraphics::Auto;
  if (value == "kitty") return TerminalGraphics::Kitty;
  if (value == "sixel") return TerminalGraphics::Sixel;
  if (value == "blocks") return TerminalGraphics::Blocks;
  return std::nullopt;
}

std::optional<DriveMapping> ParseDrive(std::string_view value) {
  if (value.size() < 3 || value[1] != ':') return std::nullopt;
  char letter = value[0];
  if (letter >= 'a' && letter <= 'e') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'E') return std::nullopt;
  return DriveMapping{.letter = letter, .path = std::string(value.substr(2))};
}

bool Fail(std::string& why, std::string_view reason) {
  why = "murvex: " + Printable(reason) + " (see --help)";
  return false;
}

// The options that take a value, as "--name=value" or as "--name value".
constexpr std::string_view kValueOptions[] = {"--drive", "--display", "--terminal-graphics",
                                              "--snapshot"};

// The option of `word` that takes a value when the word is that name alone: the next word is then
// its value, whatever it looks like, as GNU tools take it.
bool WantsNextWord(std::string_view word) {
  for (std::string_view name : kValueOptions) {
    if (word == name) return true;
  }
  return false;
}

// Takes one option, `word` (beginning with "--"), into `options`; `value` is the word after it for
// an option given without "=" that takes one (none at the end of the command line). False with
// `why` when it is unknown or malformed.
bool TakeOption(std::string_view word, std::optional<std::string_view> next_word,
                PlatformOptions& options, std::string& why) {
  auto fail = [&](std::string_view reason) { return Fail(why, reason); };
  for (auto [name, flag] :
       {std::pair{"--help", &options.show_help}, std::pair{"--version", &options.show_version},
        std::pair{"--drives", &options.list_drives}, std::pair{"--json", &options.json},
        std::pair{"--all", &options.all_file_systems}, std::pair{"--bytes", &options.bytes},
        std::pair{"--watch", &options.watch}}) {
    if (!Names(word, name)) continue;
    // A value where none belongs is a mistake to point out, not one to guess the meaning of.
    if (ValueOf(word, name))
      return fail(std::string(name) + " takes no value: " + std::string(word));
    *flag = true;
    return true;
  }
  // What the message quotes: the word as given, and the value that followed it, if any.
  auto given = [&](std::string_view name) {
    if (word.size() > name.size() || !next_word) return std::string(word);
    return std::string(word) + " " + std::string(*next_word);
  };
  auto value_of = [&](std::string_view name) {
    return word.size() == name.size() ? next_word : ValueOf(word, name);
  };
  if (Names(word, "--drive")) {
    auto value = value_of("--drive");
    auto mapping = value ? ParseDrive(*value) : std::nullopt;
    if (!mapping) return fail("--drive needs L:PATH with L from A to E: " + given("--drive"));
    options.drive_mappings.push_back(*mapping);
    return true;
  }
  if (Names(word, "--display")) {
    auto value = value_of("--display");
    auto display = value ? ParseDisplay(*value) : std::nullopt;
    if (!display) {
      return fail("--display needs auto, window, terminal or none: " + given("--display"));
    }
    options.display = *display;
    return true;
  }
  if (Names(word, "--terminal-graphics")) {
    auto value = value_of("--terminal-graphics");
    auto graphics = value ? ParseTerminalGraphics(*value) : std::nullopt;
    if (!graphics) {
      return fail("--terminal-graphics needs auto, kitty, sixel or blocks: " +
                  given("--terminal-graphics"));
    }
    options.terminal_graphics = *graphics;
    return true;
  }
  if (Names(word, "--snapshot")) {
    auto value = value_of("--snapshot");
    if (!value || value->empty())
      return fail("--snapshot needs a file name: " + given("--snapshot"));
    options.snapshot_path = std::string(*value);
    return true;
  }
  return fail("unknown option '" + std::string(word) + "'");
}

}  // namespace

std::optional<PlatformOptions> ParsePlatformOptions(const std::vector<std::string>& arguments,
                                                    std::string& why) {
  PlatformOptions options;
  bool options_ended = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (options_ended) {
      options.parameter_words.push_back(word);
    } else if (word == "--") {
      options_ended = true;
    } else if (word == "-h") {
      options.show_help = true;
    } else if (word == "-V") {
      options.show_version = true;
    } else if (word.starts_with("--")) {
      // Words beginning with "--" are ours, so a mistyped option is an error rather than a DOS
      // word that is quietly ignored; every other word goes to the program's command line.
      // Only the word right after an option that takes a value is its value: the DOS words
      // around it keep their meaning, so "--snapshot a.png" selects no drive A.
      std::optional<std::string_view> next_word;
      if (WantsNextWord(word) && i + 1 < arguments.size()) next_word = arguments[++i];
      if (!TakeOption(word, next_word, options, why)) return std::nullopt;
    } else {
      options.parameter_words.push_back(word);
    }
  }
  if (options.json && !options.list_drives) {
    Fail(why, "--json goes with --drives");
    return std::nullopt;
  }
  if ((options.all_file_systems || options.bytes) && !options.list_drives) {
    Fail(why, std::string(options.bytes ? "--bytes" : "--all") + " goes with --drives");
    return std::nullopt;
  }
  if (options.watch && options.list_drives) {
    Fail(why, "--watch follows the chart's drive; --drives shows no chart");
    return std::nullopt;
  }
  // Nothing would show the figures it follows.
  if (options.watch && options.display == DisplayChoice::None && options.snapshot_path.empty()) {
    Fail(why, "--watch with --display=none needs --snapshot=FILE to show the chart in");
    return std::nullopt;
  }
  return options;
}

}  // namespace murvex
