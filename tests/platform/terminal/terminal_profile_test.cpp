// The terminal's profile: what the environment and the terminal's answers tell, over the table of
// terminals and multiplexers.
#include "platform/terminal/terminal_profile.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/multiplexer/tmux_multiplexer.h"
#include "platform/terminal/terminal_probe.h"
#include "platform/terminal_codes/terminal_sequences.h"
#include "platform/view_choice/terminal_kind.h"
#include "support/scripted_host.h"
#include "support/terminal_answers.h"

namespace murvex::testing {
namespace {

// Checks how a terminal's profile is put together and what is chosen from it. Small tables test
// single steps: the colours from environment values, the cell size from the kernel's window size
// or the terminal's replies, and the profile that the environment alone gives. The largest table,
// kRecorded, drives a replay of real terminals: a scripted host is filled with a recording's
// environment, window and replies, then probed, and the completed profile and the view chosen from
// it are compared with the row. The host has to be filled before the probe, which reads the
// environment and the multiplexer from it. A last check goes from the recordings back to the
// table, so that none is left out.
TEST(TerminalColors, AnnouncedByTheEnvironment) {
  struct Case {
    const char* colorterm;
    const char* term;
    bool no_color;
    TerminalColors expected;
  };
  // The rows show which variable wins. A COLORTERM of truecolor or 24bit gives full colour even
  // where TERM is plain "screen", while a value such as "yes" counts for nothing and leaves TERM
  // to decide. An empty TERM still gives 16 colours, not none; only no_color gives None, and it
  // overrides a truecolor announcement.
  const Case cases[] = {
      {"truecolor", "xterm-256color", false, TerminalColors::TrueColor},
      {"24bit", "screen", false, TerminalColors::TrueColor},
      {"", "xterm-direct", false, TerminalColors::TrueColor},
      {"", "xterm-256color", false, TerminalColors::Palette256},
      {"", "tmux-256color", false, TerminalColors::Palette256},
      {"yes", "screen.xterm-256color", false, TerminalColors::Palette256},
      {"", "xterm", false, TerminalColors::Palette16},
      {"", "linux", false, TerminalColors::Palette16},
      {"", "", false, TerminalColors::Palette16},
      {"truecolor", "xterm-256color", true, TerminalColors::None},
  };
  for (const Case& c : cases) {
    const TerminalEnvironment environment{
        .term = c.term, .colorterm = c.colorterm, .no_color = c.no_color};
    EXPECT_EQ(ColorsOf(environment), c.expected)
        << "COLORTERM=" << c.colorterm << " TERM=" << c.term << " NO_COLOR " << c.no_color;
  }
}

// The sources are tried in order: the pixels of the window-size call, the reply giving one cell,
// then the reply giving the whole text area. A source whose result is too small to be a cell is
// passed over like a missing one.
TEST(CellSizeOf, TheKernelFirstThenTheRepliesElseUnknown) {
  struct Case {
    const char* name;
    PixelSize window;
    std::optional<PixelSize> cell_reply;
    std::optional<PixelSize> area_reply;
    std::optional<CellSize> expected;
  };
  // All rows use 80 columns and 25 rows. A window of 720 by 500 pixels gives 720/80 = 9 and 500/25
  // = 20, and wins over the 8 by 16 reply. A window of 80 by 25 pixels would make cells of one
  // pixel, so the reply is used instead. A text area of 480 by 325 gives 6 by 13.
  const Case cases[] = {
      {"Kernel",
       {720, 500},
       PixelSize{8, 16},
       {},
       CellSize{{9, 20}, CellSizeSource::WindowSizeCall}},
      {"KernelZeroThenCellReply",
       {0, 0},
       PixelSize{8, 16},
       PixelSize{800, 400},
       CellSize{{8, 16}, CellSizeSource::CellReply}},
      {"KernelNonsenseThenCellReply",
       {80, 25},
       PixelSize{8, 16},
       {},
       CellSize{{8, 16}, CellSizeSource::CellReply}},
      {"AreaReplyByTheCells",
       {0, 0},
       {},
       PixelSize{720, 500},
       CellSize{{9, 20}, CellSizeSource::TextAreaReply}},
      {"ImplausibleCellReplyThenArea",
       {0, 0},
       PixelSize{1, 1},
       PixelSize{480, 325},
       CellSize{{6, 13}, CellSizeSource::TextAreaReply}},
      {"NothingKnown", {0, 0}, {}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CellSizeOf(80, 25, c.window, c.cell_reply, c.area_reply), c.expected) << c.name;
  }
}

// Each terminal of this machine, from what it answered when it was recorded (the file names the
// emulator and its version): its environment and answers give the profile, and the profile the
// way the chart is shown.
struct RecordedProfile {
  const char* recording;  // tests/data/terminal_answers/<recording>.answers
  const char* row;        // the table's row
  MultiplexerKind multiplexer;
  TerminalKind kind;
  // Apart from kind because a terminal can show kitty images and yet not take edits to their
  // frames, as the konsole row has it.
  bool frame_edits;
  // Compared for rows of other kinds too, which therefore expect the default value and not a
  // leftover limit.
  PixelSize sixel_limit;  // for sixel
  // Holds the source along with the size, so a row also states which of the three ways is expected
  // to have supplied it.
  CellSize cell;          // in the recorded window, as CellSizeOf finds it
  TerminalColors colors;
  CellCharacters characters;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would dump the struct's raw bytes.
void PrintTo(const RecordedProfile& c, std::ostream* out) { *out << c.recording; }

using M = MultiplexerKind;
using K = TerminalKind;
using S = CellSizeSource;
using T = TerminalColors;
using C = CellCharacters;

// The rows are filled by position, so a field added to or moved in RecordedProfile has to be
// followed in each row. The recording's name serves three ends: it makes the path of the answers
// file, the name of the test, and the key by which the last check finds the row.
const RecordedProfile kRecorded[] = {
    // xterm keeps a 24-bit colour it is sent, as DECRQSS tells, though no variable says so.
    {"xterm",
     "xterm",
     M::None,
     K::Blocks,
     false,
     {},
     {{6, 13}, S::WindowSizeCall},
     T::TrueColor,
     C::Quadrants},
    {"xterm-vt340",
     "xterm",
     M::None,
     K::Sixel,
     false,
     {600, 390},
     {{6, 13}, S::WindowSizeCall},
     T::TrueColor,
     C::Quadrants},
    {"kitty",
     "kitty",
     M::None,
     K::Kitty,
     true,
     {},
     {{9, 18}, S::WindowSizeCall},
     T::TrueColor,
     C::Sextants},
    // konsole shows kitty images but edits none of them.
    {"konsole",
     "konsole",
     M::None,
     K::Kitty,
     false,
     {},
     {{8, 17}, S::WindowSizeCall},
     T::TrueColor,
     C::Quadrants},
    // mlterm's answer to the sixel geometry is no size: the size assumed for sixel.
    {"mlterm",
     "mlterm",
     M::None,
     K::Sixel,
     false,
     kAssumedSixelLimit,
     {{10, 19}, S::WindowSizeCall},
     T::Palette16,
     C::Quadrants},
    {"foot",
     "foot",
     M::None,
     K::Sixel,
     false,
     {700, 420},
     {{7, 14}, S::WindowSizeCall},
     T::TrueColor,
     C::Sextants},
    // VTE leaves the window-size call's pixels 0 and answers only its text area.
    {"xfce4-terminal",
     "VTE",
     M::None,
     K::Blocks,
     false,
     {},
     {{10, 19}, S::TextAreaReply},
     T::TrueColor,
     C::Quadrants},
    {"gnome-terminal",
     "VTE",
     M::None,
     K::Blocks,
     false,
     {},
     {{9, 18}, S::TextAreaReply},
     T::TrueColor,
     C::Quadrants},
    {"alacritty",
     "alacritty",
     M::None,
     K::Blocks,
     false,
     {},
     {{9, 18}, S::WindowSizeCall},
     T::TrueColor,
     C::Quadrants},
    {"st",
     "st",
     M::None,
     K::Blocks,
     false,
     {},
     {{7, 15}, S::WindowSizeCall},
     T::Palette256,
     C::Quadrants},
    {"urxvt",
     "rxvt-unicode",
     M::None,
     K::Blocks,
     false,
     {},
     {{6, 13}, S::WindowSizeCall},
     T::Palette256,
     C::Quadrants},
    // Through tmux the picture is the outer terminal's; the characters are tmux's to draw.
    {"tmux-in-xterm-vt340",
     "tmux",
     M::Tmux,
     K::Sixel,
     false,
     {600, 390},
     {{6, 13}, S::WindowSizeCall},
     T::TrueColor,
     C::Quadrants},
    {"tmux-in-kitty",
     "tmux",
     M::Tmux,
     K::Kitty,
     true,
     {},
     {{9, 18}, S::WindowSizeCall},
     T::TrueColor,
     C::Quadrants},
    // GNU screen answers for itself and passes no image on.
    {"screen-in-xterm",
     "GNU screen",
     M::Screen,
     K::Blocks,
     false,
     {},
     {{6, 13}, S::WindowSizeCall},
     T::Palette16,
     C::Quadrants},
};

class RecordedTerminalProfiles : public ::testing::TestWithParam<RecordedProfile> {};

TEST_P(RecordedTerminalProfiles, GiveTheProfileAndTheViewOfThatTerminal) {
  const RecordedProfile& c = GetParam();
  const TerminalAnswers recorded = ReadTerminalAnswers(
      std::string(MURVEX_TEST_DATA) + "/terminal_answers/" + c.recording + ".answers");
  // Stops here if the recording could not be read, since all that follows is built from it.
  ASSERT_EQ(recorded.error, "");
  ScriptedHost host;
  host.environment = recorded.environment;
  host.terminal_columns = recorded.window.columns;
  host.terminal_rows = recorded.window.rows;
  host.terminal_width_px = recorded.window.width_px;
  host.terminal_height_px = recorded.window.height_px;
  // Pairs the probe's questions with the replies recorded for them. The recording says whether the
  // kitty query was among the questions, so the text is built with the same choice.
  host.answers = {{ProbeQuestions(recorded.kitty_query), recorded.replies}};
  // Only a recording made inside tmux with passthrough has a second round. Its questions are
  // wrapped for the outer terminal, while the primary attributes query after them stands outside
  // the wrapping and so goes to tmux itself.
  if (recorded.passthrough_replies) {
    host.answers.push_back(
        {TmuxPassthrough(ProbeQuestions()) + std::string(seq::kPrimaryAttributesQuery),
         *recorded.passthrough_replies});
    // The pane, as tmux tells it: at the top left, shown, passing images on.
    host.tmux_answers["display-message"] = "0 0 100 29 1 0 1 0 1 on bottom $0\n";
  }
  const ProbeAnswer answer =
      ProbeTerminal(host, ReadTerminalEnvironment(host), host.MultiplexerInBetween());
  // The host's own profile is the starting point, and the probe's answer is added to it; neither
  // alone gives the values compared below.
  const TerminalProfile profile = CompleteProfile(host.Profile(), answer);

  // Has to stop the test, as the next line reads through the pointer.
  ASSERT_NE(profile.row, nullptr);
  EXPECT_EQ(profile.row->name, c.row);
  EXPECT_EQ(profile.multiplexer, c.multiplexer);
  EXPECT_EQ(profile.colors, c.colors);
  EXPECT_EQ(profile.characters, c.characters);
  EXPECT_EQ(CellSizeOf(recorded.window.columns, recorded.window.rows,
                       {recorded.window.width_px, recorded.window.height_px}, profile.cell_reply,
                       profile.text_area_reply),
            c.cell);
  const TerminalChoice choice =
      ChooseTerminal(profile, TerminalGraphics::Auto, &host.MultiplexerInBetween());
  EXPECT_EQ(choice.kind, c.kind);
  EXPECT_EQ(choice.terminal.frame_edits, c.frame_edits);
  EXPECT_EQ(choice.terminal.sixel_limit, c.sixel_limit);
  // The address of the host's multiplexer is passed to ChooseTerminal for each row, even where
  // none is expected, so a null here is the outcome of the choice. It is kept for tmux alone: the
  // GNU screen row names a multiplexer in its profile but expects none in the chosen terminal.
  EXPECT_EQ(choice.terminal.multiplexer != nullptr, c.multiplexer == M::Tmux);
}

INSTANTIATE_TEST_SUITE_P(Terminals, RecordedTerminalProfiles, ::testing::ValuesIn(kRecorded),
                         [](const auto& info) {
                           // GoogleTest takes only letters, digits and underscores in a
                           // parameter's name, so "xterm-vt340" becomes "xterm_vt340". Two
                           // recordings that differed only in '-' and '_' would clash.
                           std::string name = info.param.recording;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// Guards the other direction: a recording added without a row would otherwise go untested
// unnoticed. A plain TEST may share the fixture's name, because the parameterized suite is
// registered with the prefix "Terminals/".
TEST(RecordedTerminalProfiles, EveryRecordingHasItsRow) {
  for (const std::string& file : TerminalAnswerFiles()) {
    const std::string name = ReadTerminalAnswers(file).name;
    bool found = false;
    for (const RecordedProfile& c : kRecorded) found = found || name == c.recording;
    // Does not stop at the first miss, so one run names all recordings that lack a row.
    EXPECT_TRUE(found) << name;
  }
}

// The environment alone, as the text screen takes it: what TERM and the terminal's own
// variables say, whoever runs the program.
TEST(EnvironmentProfile, TermDecidesWhatTheOutputTakes) {
  struct Case {
    const char* name;
    TerminalEnvironment environment;
    const char* row;  // "" for none
    bool places_characters;
    bool text_only;
    CellCharacters characters;
    bool multiplexer_named;
    MultiplexerKind multiplexer;
  };
  // The row, the output flags and the multiplexer are settled separately. With TERM=dumb inside
  // VTE the row is VTE's, yet characters still cannot be placed. The Linux console can place
  // characters but is text only. TERM=screen inside VTE keeps VTE's row and still names Screen,
  // and TMUX or STY names a multiplexer while the row stays xterm's.
  const Case cases[] = {
      {"dumb", {.term = "dumb"}, "dumb", false, true, C::Quadrants, false, M::None},
      {"dumb inside VTE",
       {.term = "dumb", .terminal_variables = {"VTE_VERSION"}},
       "VTE",
       false,
       true,
       C::Quadrants,
       false,
       M::None},
      {"the Linux console",
       {.term = "linux"},
       "Linux console",
       true,
       true,
       C::Cp437,
       false,
       M::None},
      {"an unknown TERM", {.term = "vt100"}, "", true, false, C::Quadrants, false, M::None},
      {"tmux's TERM", {.term = "tmux-256color"}, "tmux", true, false, C::Quadrants, true, M::Tmux},
      {"screen's TERM inside VTE",
       {.term = "screen", .terminal_variables = {"VTE_VERSION"}},
       "VTE",
       true,
       false,
       C::Quadrants,
       true,
       M::Screen},
      {"TMUX set",
       {.term = "xterm", .tmux = "/tmp/s,1,0"},
       "xterm",
       true,
       false,
       C::Quadrants,
       true,
       M::Tmux},
      {"STY set",
       {.term = "xterm", .screen_session = true},
       "xterm",
       true,
       false,
       C::Quadrants,
       true,
       M::Screen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TerminalProfile profile = ProfileFromEnvironment(c.environment);
    // A TERM that matches no row leaves the pointer null; the empty view then equals the "" in the
    // table without the pointer being read.
    EXPECT_EQ(profile.row == nullptr ? std::string_view() : profile.row->name, c.row);
    EXPECT_EQ(profile.places_characters, c.places_characters);
    EXPECT_EQ(profile.text_only, c.text_only);
    EXPECT_EQ(profile.characters, c.characters);
    EXPECT_EQ(profile.multiplexer_named, c.multiplexer_named);
    EXPECT_EQ(profile.multiplexer, c.multiplexer);
  }
}

}  // namespace
}  // namespace murvex::testing
