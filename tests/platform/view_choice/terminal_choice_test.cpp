// Choosing how a terminal shows the chart, from what scripted terminals answer to the probe.
#include <gtest/gtest.h>

#include "platform/screen/screen_changes.h"
#include "platform/terminal/terminal_probe.h"
#include "platform/terminal_codes/terminal_sequences.h"
#include "platform/view_choice/terminal_view.h"
#include "platform/view_choice/view_choice.h"
#include "support/program_run.h"
#include "support/scripted_host.h"
#include "support/surface_picture.h"

namespace murvex::testing {
namespace {

const std::string kOk = "\x1b_Gi=31;OK\x1b\\";
const std::string kTmuxDa1 = "\x1b[?1;2c";
const std::string kTmuxVersion = "\x1bP>|tmux 3.3a\x1b\\";
// What the probe asks through tmux: the questions, every ESC doubled.
const std::string kThroughTmux = "\x1bPtmux;";

struct ChoiceCase {
  const char* name;
  std::map<std::string, std::string> environment;
  // Each reply becomes readable when the output holds its question; several for one question
  // arrive in that many reads.
  std::vector<ScriptedHost::Answer> answers;
  // Bytes that arrive on their own, after this many reads (1 ms each): a late reply.
  int late_after_reads;
  std::string late;
  TerminalKind kind;
  bool frame_edits;
  bool through_tmux;
  PixelSize sixel_limit;
  // What tmux answers about the pane (display-message); empty: no tmux answers.
  std::string tmux_pane = {};
  // How many reads of the terminal's answers the probe may take at most: a wait for an answer
  // that cannot come would take the deadline's worth (one read a millisecond).
  int most_reads = 2 * static_cast<int>(kProbeDeadlineMs);
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

const std::string kScreenDa1 = "\x1b[?1;2c";
const std::string kPaneWithPassthrough = "0 0 80 24 1 0 1 0 1 on bottom $0\n";
const std::string kPaneWithoutPassthrough = "0 0 80 24 1 0 1 0 0 on bottom $0\n";
const std::map<std::string, std::string> kInTmux = {
    {"TMUX", "/tmp/tmux-0/default,1,0"}, {"TMUX_PANE", "%0"}, {"TERM", "screen"}};

ScriptedHost::Answer Reply(std::string reply) { return {ProbeQuestions(), std::move(reply)}; }
// Where TMUX is set the first questions leave out kitty's, which tmux would take for a title.
ScriptedHost::Answer ReplyWithTmuxSet(std::string reply) {
  return {ProbeQuestions(false), std::move(reply)};
}

const ChoiceCase kCases[] = {
    {"Kitty",
     {},
     {Reply(kOk + "\x1bP>|kitty(0.26.5)\x1b\\\x1b[6;20;9t\x1b[?62;c")},
     0,
     "",
     TerminalKind::Kitty,
     true,
     false,
     {}},
    {"KonsoleEditsNoFrames",
     {},
     {Reply(kOk + "\x1bP>|Konsole 22.12.3\x1b\\\x1b[?62;1;4c")},
     0,
     "",
     TerminalKind::Kitty,
     false,
     false,
     {}},
    {"XtermVt340",
     {},
     {Reply("\x1bP>|XTerm(379)\x1b\\\x1b[?2;0;1000;1000S\x1b[?63;1;2;4;6;9;15;22c")},
     0,
     "",
     TerminalKind::Sixel,
     false,
     false,
     {1000, 1000}},
    {"SixelLimitTooSmallForThePicture",
     {},
     {Reply("\x1b[?2;0;300;200S\x1b[?63;1;2;4c")},
     0,
     "",
     TerminalKind::Blocks,
     false,
     false,
     {}},
    {"FootWithoutGeometryAssumesTheVt340Limit",
     {},
     {Reply("\x1b[?62;4;22c")},
     0,
     "",
     TerminalKind::Sixel,
     false,
     false,
     {1000, 1000}},
    // mlterm answers the size question with an error: the picture takes what the window holds.
    {"MltermRefusesTheSixelSize",
     {},
     {Reply("\x1bP>|mlterm(3.9.3)\x1b\\\x1b[?2;3;0S\x1b[?63;1;2;3;4;7;29c")},
     0,
     "",
     TerminalKind::Sixel,
     false,
     false,
     {0, 0}},
    {"FourAsTheClassIsNoSixel",
     {},
     {Reply("\x1b[?4;1c")},
     0,
     "",
     TerminalKind::Blocks,
     false,
     false,
     {}},
    {"XtermDefault",
     {},
     {Reply("\x1b[?64;1;2;6;9;15;18;21;22c")},
     0,
     "",
     TerminalKind::Blocks,
     false,
     false,
     {}},
    {"Vte", {}, {Reply("\x1b[?65;1;9c")}, 0, "", TerminalKind::Blocks, false, false, {}},
    {"Silence", {}, {}, 0, "", TerminalKind::Blocks, false, false, {}},
    {"ReplyAfterTheDeadline",
     {},
     {},
     1500,
     kOk + "\x1b[?62;c",
     TerminalKind::Blocks,
     false,
     false,
     {}},
    {"Garbage",
     {},
     {Reply("\x01\x02garbage\x1b[Zmore")},
     0,
     "",
     TerminalKind::Blocks,
     false,
     false,
     {}},
    {"SplitReply",
     {},
     {Reply("\x1b_Gi=31;O"), Reply("K\x1b\\\x1b[?6"), Reply("2;c")},
     0,
     "",
     TerminalKind::Kitty,
     false,
     false,
     {}},
    {"TmuxWithoutPassthrough",
     {{"TMUX", "/tmp/tmux-0/default,1,0"}},
     {ReplyWithTmuxSet(kTmuxVersion + kTmuxDa1), {kThroughTmux, kTmuxDa1}},
     0,
     "",
     TerminalKind::Blocks,
     false,
     false,
     {}},
    {"TmuxWithPassthroughInKitty",
     {{"TMUX", "/tmp/tmux-0/default,1,0"}},
     {ReplyWithTmuxSet(kTmuxVersion + kTmuxDa1),
      {kThroughTmux, kTmuxDa1 + kOk + "\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;c"}},
     0,
     "",
     TerminalKind::Kitty,
     true,
     true,
     {}},
    // tmux took the outer terminal's DA1 for an answer to itself: kitty's OK came only through.
    {"TmuxKeptTheOuterDa1",
     {{"TMUX", "/tmp/tmux-0/default,1,0"}},
     {ReplyWithTmuxSet(kTmuxVersion + kTmuxDa1),
      {kThroughTmux, kTmuxDa1 + kOk + "\x1bP>|kitty(0.26.5)\x1b\\"}},
     0,
     "",
     TerminalKind::Kitty,
     true,
     true,
     {}},
    // A terminal's name alone, as tmux may hand on its own terminal's late answer, proves no
    // passthrough.
    {"TmuxWithoutPassthroughAndAStrayName",
     {{"TMUX", "/tmp/tmux-0/default,1,0"}},
     {ReplyWithTmuxSet(kTmuxVersion + kTmuxDa1),
      {kThroughTmux, kTmuxDa1 + "\x1bP>|kitty(0.26.5)\x1b\\"}},
     0,
     "",
     TerminalKind::Blocks,
     false,
     false,
     {}},
    {"TmuxWithPassthroughInXterm",
     {},
     {Reply(kTmuxVersion + kTmuxDa1),
      {kThroughTmux, kTmuxDa1 + "\x1b[?2;0;800;600S\x1b[?63;1;2;4c"}},
     0,
     "",
     TerminalKind::Sixel,
     false,
     true,
     {800, 600}},
    // TMUX leaked from an outer session into a terminal that names itself: kitty's question
    // follows on its own.
    {"TmuxVariableLeakedIntoKitty",
     {{"TMUX", "/tmp/tmux-0/default,1,0"}},
     {ReplyWithTmuxSet("\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;c"),
      {std::string(seq::kKittyGraphicsQuery) + std::string(seq::kPrimaryAttributesQuery),
       kOk + "\x1b[?62;c"}},
     0,
     "",
     TerminalKind::Kitty,
     true,
     false,
     {}},
    // tmux's defaults: it says so, and nothing is asked through it nor waited for.
    {"TmuxSaysPassthroughIsOff",
     kInTmux,
     {ReplyWithTmuxSet(kTmuxVersion + kTmuxDa1)},
     0,
     "",
     TerminalKind::Blocks,
     false,
     false,
     {},
     kPaneWithoutPassthrough,
     2},
    {"TmuxSaysPassthroughIsOnInKitty",
     kInTmux,
     {ReplyWithTmuxSet(kTmuxVersion + kTmuxDa1),
      {kThroughTmux, kTmuxDa1 + kOk + "\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;c"}},
     0,
     "",
     TerminalKind::Kitty,
     true,
     true,
     {},
     kPaneWithPassthrough,
     4},
    // TMUX taken away (env -u TMUX, a container): TERM still names tmux's terminal, and tmux
    // itself answers XTVERSION.
    {"TmuxNamedOnlyByTerm",
     {{"TERM", "tmux-256color"}},
     {ReplyWithTmuxSet(kTmuxVersion + kTmuxDa1),
      {kThroughTmux, kTmuxDa1 + kOk + "\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;c"}},
     0,
     "",
     TerminalKind::Kitty,
     true,
     true,
     {}},
    // GNU screen answers DA1 for itself and gives no name: the blocks, and kitty is not asked.
    {"GnuScreen",
     {{"STY", "1234.pts-0.host"}, {"TERM", "screen.xterm-256color"}},
     {ReplyWithTmuxSet(kScreenDa1)},
     0,
     "",
     TerminalKind::Blocks,
     false,
     false,
     {}},
    {"ScreenVariableLeakedIntoKitty",
     {{"STY", "1234.pts-0.host"}},
     {ReplyWithTmuxSet("\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;c"),
      {std::string(seq::kKittyGraphicsQuery) + std::string(seq::kPrimaryAttributesQuery),
       kOk + "\x1b[?62;c"}},
     0,
     "",
     TerminalKind::Kitty,
     true,
     false,
     {}},
    // tmux in tmux: the outer tmux answers through the inner one's passthrough as itself.
    {"NestedTmux",
     kInTmux,
     {ReplyWithTmuxSet(kTmuxVersion + kTmuxDa1),
      {kThroughTmux, kTmuxDa1 + kTmuxVersion + kTmuxDa1}},
     0,
     "",
     TerminalKind::Blocks,
     false,
     false,
     {},
     kPaneWithPassthrough},
};

class TerminalChoiceCases : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(TerminalChoiceCases, ChoosesFromTheAnswers) {
  const ChoiceCase& c = GetParam();
  ScriptedHost host;
  host.environment = c.environment;
  host.answers = c.answers;
  if (!c.tmux_pane.empty()) host.tmux_answers["display-message"] = c.tmux_pane;
  if (!c.late.empty()) host.keys.push_back({c.late_after_reads, c.late});
  const ProbeAnswer answer =
      ProbeTerminal(host, ReadTerminalEnvironment(host), host.MultiplexerInBetween());
  const TerminalProfile profile = CompleteProfile(host.Profile(), answer);
  const TerminalChoice choice =
      ChooseTerminal(profile, TerminalGraphics::Auto, &host.MultiplexerInBetween());
  EXPECT_EQ(choice.kind, c.kind);
  EXPECT_EQ(choice.terminal.frame_edits, c.frame_edits);
  EXPECT_EQ(choice.terminal.multiplexer != nullptr, c.through_tmux);
  EXPECT_EQ(choice.terminal.sixel_limit, c.sixel_limit);
  // No answer is waited for longer than the deadline, twice inside tmux.
  EXPECT_LE(host.monotonic_ms, 2 * kProbeDeadlineMs);
  EXPECT_LE(host.input_reads, c.most_reads);
  // Where a multiplexer may be in between, kitty is asked only through tmux or once the terminal
  // has named itself.
  const std::string term = c.environment.contains("TERM") ? c.environment.at("TERM") : "";
  const bool multiplexer_named = c.environment.contains("TMUX") || c.environment.contains("STY") ||
                                 term.starts_with("screen") || term.starts_with("tmux");
  EXPECT_EQ(host.output.find(ProbeQuestions(!multiplexer_named)), 0u);
  // tmux is asked once, where the environment names its server and the pane, about that pane.
  const bool tmux_asked = c.environment.contains("TMUX") && c.environment.contains("TMUX_PANE");
  EXPECT_EQ(host.tmux_commands.size(), tmux_asked ? 1u : 0u);
  if (tmux_asked && !c.tmux_pane.empty()) {
    EXPECT_EQ(choice.terminal.pane.has_value(), c.through_tmux);
  }
  // tmux said its pane passes nothing on: nothing is asked through it.
  if (c.tmux_pane == kPaneWithoutPassthrough) {
    EXPECT_EQ(host.output.find(kThroughTmux), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalChoiceCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalChoice, AForcedKindHoldsWhateverTheTerminalSaid) {
  const TerminalProfile silent;
  EXPECT_EQ(ChooseTerminalKind(silent, TerminalGraphics::Kitty), TerminalKind::Kitty);
  EXPECT_EQ(ChooseTerminalKind(silent, TerminalGraphics::Sixel), TerminalKind::Sixel);
  TerminalProfile kitty;
  kitty.answered = true;
  kitty.kitty_graphics = true;
  EXPECT_EQ(ChooseTerminalKind(kitty, TerminalGraphics::Blocks), TerminalKind::Blocks);
  EXPECT_EQ(ChooseTerminalKind(kitty, TerminalGraphics::Auto), TerminalKind::Kitty);
}

struct AskingCase {
  const char* name;
  std::string term;
  bool foreground;
  bool terminal;
  bool input_is_terminal;
  bool input_from_another_terminal;
  bool asked;
};

void PrintTo(const AskingCase& c, std::ostream* out) { *out << c.name; }

const AskingCase kAskingCases[] = {
    {"Xterm", "xterm-256color", true, true, true, false, true},
    {"LinuxConsole", "linux", true, true, true, false, false},
    {"Dumb", "dumb", true, true, true, false, false},
    {"InTheBackground", "xterm-256color", false, true, true, false, false},
    {"NoTerminal", "xterm-256color", true, false, true, false, false},
    {"InputFromAFile", "xterm-256color", true, true, false, false, false},
    {"InputFromAnotherTerminal", "xterm-256color", true, true, true, true, false},
};

class PixelsAsking : public ::testing::TestWithParam<AskingCase> {};

// Only a terminal in front of the program is asked; the questions' answers would otherwise reach
// whatever reads the terminal then.
TEST_P(PixelsAsking, OnlyAForegroundTerminalIsAsked) {
  const AskingCase& c = GetParam();
  ScriptedHost host;
  host.environment["TERM"] = c.term;
  host.in_terminal_foreground = c.foreground;
  host.output_is_terminal = c.terminal;
  host.input_is_terminal = c.input_is_terminal;
  host.input_from_another_terminal = c.input_from_another_terminal;
  host.answers = {Reply(kOk + "\x1b[?62;c")};
  EXPECT_EQ(PixelsWorthAsking(host), c.asked);
  std::string why;
  auto view = MakeScreenView(DisplayChoice::Terminal, host, host.MultiplexerInBetween(), why);
  std::string open_why;
  view->Open(open_why);
  EXPECT_EQ(host.output.find(ProbeQuestions()) != std::string::npos, c.asked);
  view->Close();
}

INSTANTIATE_TEST_SUITE_P(Terminals, PixelsAsking, ::testing::ValuesIn(kAskingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With the pixels turned off, only the terminal's name is asked, in one round trip: a terminal
// known to draw the sextants itself gets them; every other, a multiplexer answering for itself
// and one that says nothing get the quadrants; kitty's own query is never sent.
TEST(TerminalChoice, InBlockModeOnlyTheTerminalsNameIsAsked) {
  const std::string name_question =
      std::string(seq::kVersionQuery) + std::string(seq::kPrimaryAttributesQuery);
  struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    std::string reply;  // to the name's question; empty: none comes
    bool foreground;
    bool asked;
    bool sextants;
  };
  const Case cases[] = {
      {"kitty",
       {{"TERM", "xterm-kitty"}},
       "\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;c",
       true,
       true,
       true},
      {"foot", {{"TERM", "foot"}}, "\x1bP>|foot(1.13.1)\x1b\\\x1b[?62;4;22c", true, true, true},
      {"WezTerm",
       {{"TERM", "xterm-256color"}},
       "\x1bP>|WezTerm 20230712-072601-f4abf8fd\x1b\\\x1b[?65;4;6;18;22c",
       true,
       true,
       true},
      {"xterm", {{"TERM", "xterm"}}, "\x1bP>|XTerm(379)\x1b\\\x1b[?64;1;2;6c", true, true, false},
      {"tmux, answering for itself", kInTmux, kTmuxVersion + kTmuxDa1, true, true, false},
      {"a terminal without a name", {{"TERM", "xterm"}}, "\x1b[?62;c", true, true, false},
      {"a terminal that says nothing", {{"TERM", "xterm"}}, "", true, true, false},
      {"the Linux console", {{"TERM", "linux"}}, "", true, false, false},
      {"in the background", {{"TERM", "xterm-kitty"}}, "", false, false, false},
  };
  ScriptedHost chart_host = ExampleHost();
  chart_host.keys = {{.after_reads = 2, .bytes = "x"}};
  const Surface surface = ChartScreen(chart_host);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHost host;
    host.environment = c.environment;
    host.input_is_terminal = true;
    host.in_terminal_foreground = c.foreground;
    if (!c.reply.empty()) host.answers = {{name_question, c.reply}};
    TerminalView view(host, TerminalGraphics::Blocks, host.MultiplexerInBetween());
    std::string why;
    ASSERT_TRUE(view.Open(why)) << why;
    ScreenChanges changes;
    std::string keys;
    view.Refresh(surface, changes.Take(surface), keys);
    const size_t asked = host.output.find(name_question);
    EXPECT_EQ(asked != std::string::npos, c.asked);
    if (asked != std::string::npos) {
      EXPECT_EQ(host.output.find(name_question, asked + 1), std::string::npos) << "asked twice";
    }
    EXPECT_EQ(host.output.find(seq::kKittyGraphicsQuery), std::string::npos);
    EXPECT_EQ(host.output.find(ProbeQuestions(false)), std::string::npos) << "the whole probe";
    // No answer is waited for longer than the deadline.
    EXPECT_LE(host.monotonic_ms, kProbeDeadlineMs + 1);
    // The sextants' UTF-8 begins F0 9F AC (U+1FB00 to U+1FB3F).
    EXPECT_EQ(host.output.find("\xF0\x9F\xAC") != std::string::npos, c.sextants);
    view.Close();
  }
}

// The probe is asked on the alternate screen, which is cleared after it, and before anything is
// drawn; the terminal is handed back with an image cut off half-way ended first.
TEST(TerminalChoice, TheProbeLeavesNothingOnScreen) {
  ScriptedHost host;
  host.environment["TERM"] = "xterm-256color";
  host.input_is_terminal = true;
  std::string why;
  auto view = MakeScreenView(DisplayChoice::Terminal, host, host.MultiplexerInBetween(), why);
  ASSERT_TRUE(view->Open(why)) << why;
  const size_t alternate = host.output.find(seq::kEnterAlternateScreen);
  const size_t probe = host.output.find(ProbeQuestions());
  const size_t clear = host.output.find(seq::kClearScreen, probe);
  ASSERT_NE(alternate, std::string::npos);
  ASSERT_NE(probe, std::string::npos);
  EXPECT_LT(alternate, probe);
  EXPECT_NE(clear, std::string::npos);
  view->Close();
  EXPECT_EQ(host.terminal_restore, "");
}

}  // namespace
}  // namespace murvex::testing
