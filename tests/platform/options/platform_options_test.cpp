/*
 * Checks how command-line words are split into platform options and program parameters, and the
 * usage text that describes them. One table lists command lines that must parse: each goes through
 * ParsePlatformOptions, and the result is flattened by Describe into a short text that is compared
 * whole. A second table lists command lines that must be refused, each with a fragment its error
 * must contain. A last test reads the usage text itself. The cases share no state, so a new rule
 * usually needs just a new row.
 */
#include "platform/options/platform_options.h"
#include "platform/options/usage_text.h"

#include <gtest/gtest.h>

#include <sstream>

namespace murvex::testing {
namespace {

// One command line that must parse. Rows are filled by position, so the order of the fields
// matters to the whole table below.
struct OptionsCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::string> parameters;  // the words left for the program
  // What the options say, as text: "help version drives json display=D snapshot=F drive=L:P ...".
  std::string options;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const OptionsCase& c, std::ostream* out) { *out << c.name; }

// Flattens the options into words separated by blanks, in a fixed order that does not depend on
// the command line: "--all --drives" gives "drives all". Settings at their default add nothing, so
// a default command line gives an empty text. An option added to PlatformOptions has to be added
// here too, or the table cannot notice it being set by mistake.
std::string Describe(const PlatformOptions& o) {
  std::ostringstream out;
  if (o.show_help) out << " help";
  if (o.show_version) out << " version";
  if (o.list_drives) out << " drives";
  if (o.json) out << " json";
  if (o.bytes) out << " bytes";
  if (o.all_file_systems) out << " all";
  if (o.watch) out << " watch";
  // Indexed by the enumerator's number, so the names must stay in the enum's order, and a new
  // enumerator needs its entry or the lookup reads past the end. "auto" is not printed but keeps
  // the other names in their places.
  const char* displays[] = {"auto", "window", "terminal", "none"};
  if (o.display != DisplayChoice::Auto) out << " display=" << displays[static_cast<int>(o.display)];
  const char* graphics[] = {"auto", "kitty", "sixel", "blocks"};
  if (o.terminal_graphics != TerminalGraphics::Auto) {
    out << " graphics=" << graphics[static_cast<int>(o.terminal_graphics)];
  }
  if (!o.snapshot_path.empty()) out << " snapshot=" << o.snapshot_path;
  // Every mapping is printed in the order stored, so a drive given twice shows twice: a:/x,
  // B:rel/dir, A:/y gives all three.
  for (const DriveMapping& m : o.drive_mappings) out << " drive=" << m.letter << ":" << m.path;
  std::string text = out.str();
  // Each piece starts with a blank, and the first one is dropped here. The empty case is kept
  // apart because substr(1) on an empty string throws.
  return text.empty() ? text : text.substr(1);
}

class PlatformOptionsTable : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(PlatformOptionsTable, TakesOutOnlyItsOwnOptions) {
  const OptionsCase& c = GetParam();
  std::string error;
  auto options = ParsePlatformOptions(c.arguments, error);
  // Fatal, because the lines below dereference the result; the parser's own message is shown on
  // failure.
  ASSERT_TRUE(options.has_value()) << error;
  EXPECT_EQ(error, "");
  // Compares order and repeats as well: a second "--" after the first has to come through as a
  // parameter.
  EXPECT_EQ(options->parameter_words, c.parameters);
  // The whole text is compared, so an option set without being asked for fails as surely as one
  // that is missing.
  EXPECT_EQ(Describe(*options), c.options);
}

// Rows worth knowing before a change: a later --display replaces an earlier one, so terminal then
// auto ends with nothing to describe, while --drive adds up. A drive letter comes out in upper
// case, and the path begins after the first colon, so "D:/a b:c" keeps its second colon. The name
// in each row becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Options, PlatformOptionsTable,
    ::testing::ValuesIn(std::vector<OptionsCase>{
        {"Nothing", {}, {}, ""},
        {"ParametersOnly", {"a:", "/m", "/w"}, {"a:", "/m", "/w"}, ""},
        {"EmptyWordStaysAParameter", {""}, {""}, ""},
        {"Help", {"--help"}, {}, "help"},
        {"Version", {"--version"}, {}, "version"},
        {"Drives", {"--drives"}, {}, "drives"},
        {"DriveUpperCase", {"--drive=A:/mnt/floppy"}, {}, "drive=A:/mnt/floppy"},
        {"DriveLowerCase", {"--drive=e:/srv"}, {}, "drive=E:/srv"},
        {"DriveRepeated",
         {"--drive=a:/x", "--drive=B:rel/dir", "--drive=A:/y"},
         {},
         "drive=A:/x drive=B:rel/dir drive=A:/y"},
        {"DrivePathWithColonAndBlank", {"--drive=D:/a b:c"}, {}, "drive=D:/a b:c"},
        {"Display", {"--display=none"}, {}, "display=none"},
        {"DisplayWindow", {"--display=window"}, {}, "display=window"},
        {"DisplayTerminal", {"--display=terminal"}, {}, "display=terminal"},
        {"DisplayAuto", {"--display=terminal", "--display=auto"}, {}, ""},
        {"TerminalGraphicsKitty", {"--terminal-graphics=kitty"}, {}, "graphics=kitty"},
        {"TerminalGraphicsSixel", {"--terminal-graphics=sixel"}, {}, "graphics=sixel"},
        {"TerminalGraphicsBlocks", {"--terminal-graphics=blocks"}, {}, "graphics=blocks"},
        {"TerminalGraphicsAutoAgain",
         {"--terminal-graphics=sixel", "--terminal-graphics=auto"},
         {},
         ""},
        {"Snapshot", {"--snapshot=out/chart.png"}, {}, "snapshot=out/chart.png"},
        {"OptionsAmongParameters",
         {"c", "--display=none", "/m", "--drive=C:/"},
         {"c", "/m"},
         "display=none drive=C:/"},
        {"Watch", {"--watch"}, {}, "watch"},
        {"WatchHeadlessWithSnapshot",
         {"--snapshot=c.png", "--watch", "--display=none"},
         {},
         "watch display=none snapshot=c.png"},
        // A value as the next word: only that word is taken, whatever it looks like; the DOS
        // words around it stay parameters.
        {"DriveNextWord", {"--drive", "a:/tmp", "a"}, {"a"}, "drive=A:/tmp"},
        {"DisplayNextWord", {"--display", "none", "/m"}, {"/m"}, "display=none"},
        {"TerminalGraphicsNextWord", {"--terminal-graphics", "blocks"}, {}, "graphics=blocks"},
        {"SnapshotNextWord", {"--snapshot", "chart.png", "d:"}, {"d:"}, "snapshot=chart.png"},
        {"SnapshotNamedLikeADrive", {"--snapshot", "a.png"}, {}, "snapshot=a.png"},
        {"SnapshotNamedLikeASwitch", {"--snapshot", "/m"}, {}, "snapshot=/m"},
        {"SnapshotNamedLikeAnOption", {"--snapshot", "--watch"}, {}, "snapshot=--watch"},
        {"EqualsValueLeavesTheNextWord", {"--snapshot=a.png", "b"}, {"b"}, "snapshot=a.png"},
        {"AllSpellingsTogether",
         {"--display", "none", "--snapshot", "c.png", "--drive", "A:/srv", "a"},
         {"a"},
         "display=none snapshot=c.png drive=A:/srv"},
        {"DrivesInBytes", {"--drives", "--bytes"}, {}, "drives bytes"},
        {"DrivesAll", {"--all", "--drives"}, {}, "drives all"},
        {"DrivesAllAsJson",
         {"--drives", "--json", "--all", "--bytes"},
         {},
         "drives json bytes all"},
        {"ShortHelp", {"-h"}, {}, "help"},
        {"ShortVersion", {"-V"}, {}, "version"},
        {"DrivesAsJson", {"--json", "--drives"}, {}, "drives json"},
        // After a bare "--" every word is a parameter, options and "--" too.
        {"DoubleDashEndsOptions",
         {"--display=none", "--", "--help", "-h", "c", "--", "--bogus"},
         {"--help", "-h", "c", "--", "--bogus"},
         "display=none"},
        {"DoubleDashAlone", {"--"}, {}, ""},
        // DOS words keep the DOS rules: single-dash words other than -h and -V are parameters.
        {"SingleDash",
         {"-drive=A:/", "-H", "-v", "-hV", "-", "-help"},
         {"-drive=A:/", "-H", "-v", "-hV", "-", "-help"},
         ""},
    }),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// One command line that must be refused. The fragment is matched anywhere in the message, so the
// rest of the wording may change freely.
struct MalformedCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* message_part;  // the message names what was wrong
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

class MalformedOptionTable : public ::testing::TestWithParam<MalformedCase> {};

// Whatever the mistake, the message has the same shape: it begins with the program's name and
// holds no newline, not even at its end.
TEST_P(MalformedOptionTable, IsRefusedWithOneLine) {
  const MalformedCase& c = GetParam();
  std::string error;
  // Not fatal, so the checks on the message still run and report when the words were wrongly
  // accepted.
  EXPECT_FALSE(ParsePlatformOptions(c.arguments, error).has_value());
  EXPECT_NE(error.find(c.message_part), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  EXPECT_TRUE(error.starts_with("murvex: ")) << error;
}

// Besides bad values, these rows fix rules between options: --json, --bytes and --all need
// --drives, --watch excludes --drives, and --watch with --display=none needs a snapshot. A value
// given as the next word is quoted after its option, as in "--drive a". In "--display -- none" the
// "--" is taken as the value and refused, rather than ending the options. Names match in full and
// by case, so --snap, --drivesx and --Help are unknown, and a later --help does not rescue an
// unknown word before it.
INSTANTIATE_TEST_SUITE_P(
    Options, MalformedOptionTable,
    ::testing::ValuesIn(std::vector<MalformedCase>{
        {"DriveWithoutValue", {"--drive"}, "--drive"},
        {"DriveEmpty", {"--drive="}, "--drive="},
        {"DriveLetterOutOfRange", {"--drive=F:/x"}, "F:/x"},
        {"DriveLetterNotALetter", {"--drive=1:/x"}, "1:/x"},
        {"DriveWithoutColon", {"--drive=A/x"}, "A/x"},
        {"DriveWithoutPath", {"--drive=A:"}, "--drive=A:"},
        {"DriveTwoLetters", {"--drive=AB:/x"}, "AB:/x"},
        {"DisplayUnknown", {"--display=tv"}, "tv"},
        {"DisplayWithoutValue", {"--display"}, "--display"},
        {"DisplayCaseMatters", {"--display=None"}, "None"},
        {"TerminalGraphicsUnknown", {"--terminal-graphics=iterm"}, "iterm"},
        {"TerminalGraphicsWithoutValue", {"--terminal-graphics"}, "--terminal-graphics"},
        {"SnapshotWithoutFile", {"--snapshot="}, "--snapshot"},
        {"SnapshotWithoutValue", {"--snapshot"}, "--snapshot"},
        {"SnapshotNextWordEmpty", {"--snapshot", ""}, "--snapshot needs a file name"},
        {"DriveNextWordMalformed", {"--drive", "a", "/m"}, "--drive a"},
        {"DisplayNextWordUnknown", {"--display", "c:"}, "--display c:"},
        {"TerminalGraphicsNextWordUnknown", {"--terminal-graphics", "/m"}, "graphics /m"},
        {"DisplayValueIsNotTakenFromAfterDoubleDash", {"--display", "--", "none"}, "--display --"},
        {"HelpWithValue", {"--help=yes"}, "--help=yes"},
        {"BytesWithValue", {"--drives", "--bytes=1"}, "--bytes=1"},
        {"AllWithoutDrives", {"--all"}, "--all goes with --drives"},
        {"BytesWithoutDrives", {"--bytes", "c"}, "--bytes goes with --drives"},
        {"DrivesWithValue", {"--drives=all"}, "--drives=all"},
        {"WatchWithValue", {"--watch=2"}, "--watch=2"},
        {"WatchWithDrives", {"--drives", "--watch"}, "--drives shows no chart"},
        {"WatchHeadlessWithoutSnapshot", {"--display=none", "--watch"}, "needs --snapshot=FILE"},
        {"MalformedAfterGoodOnes", {"c", "--display=none", "--version=2"}, "--version=2"},
        {"Unknown", {"--bogus"}, "murvex: unknown option '--bogus' (see --help)"},
        {"UnknownWithValue", {"--bogus=1"}, "unknown option '--bogus=1'"},
        {"CaseMatters", {"--Help"}, "unknown option '--Help'"},
        {"LongerThanOurs", {"--helpme"}, "unknown option '--helpme'"},
        {"ShorterThanOurs", {"--snap=x.png"}, "unknown option '--snap=x.png'"},
        {"DrivesWithSuffix", {"--drivesx"}, "unknown option '--drivesx'"},
        {"TripleDash", {"---"}, "unknown option '---'"},
        {"UnknownBeforeHelp", {"--bogus", "--help"}, "unknown option '--bogus'"},
        {"UnknownAmongParameters", {"c", "/m", "--Drive=A:/"}, "unknown option '--Drive=A:/'"},
        {"JsonWithValue", {"--drives", "--json=1"}, "--json=1"},
        {"JsonWithoutDrives", {"--json"}, "--json goes with --drives"},
    }),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(UsageText, NamesEveryOptionAndParameter) {
  std::string usage = UsageText();
  // Found as exact substrings, so each phrase must stand unbroken on one line: "A to E" split by a
  // line break would not be found.
  for (const char* word : {"--drive=L:PATH", "--drives", "--display=MODE",
                           "--terminal-graphics=KIND", "--snapshot=FILE", "--help", "--version",
                           "-h", "-V", "--json", "/m", "/w", "A to E", "128+n"}) {
    EXPECT_NE(usage.find(word), std::string::npos) << word;
  }
  // Shown in an 80-column terminal without wrapping.
  std::istringstream lines(usage);
  // getline drops the newline, so 79 counts the visible text and leaves the last column free. The
  // size is in bytes, so a character outside ASCII counts more than once.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

}  // namespace
}  // namespace murvex::testing
