// The chart at once, whatever the terminal answers: the first screen goes out without waiting for
// the answers (the scripted clock shows no wait), answers that come later still decide (pixels
// replace the blocks, the blocks' symbols change), and keys typed before, between and after the
// replies reach the keyboard in order, while no reply is ever read as keys.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/events/screen_and_input_pump.h"
#include "platform/graph/graph.h"
#include "platform/keyboard/keyboard.h"
#include "platform/run/run_registry.h"
#include "platform/terminal/terminal_probe.h"
#include "platform/terminal_codes/terminal_sequences.h"
#include "platform/view_choice/terminal_view.h"
#include "support/scripted_host.h"

namespace murvex::testing {
namespace {

const std::string kSixelImage = "\x1bP0;1;0q";
const std::string kQuadrants = "\xe2\x96";     // U+2580 to U+259F
const std::string kSextants = "\xF0\x9F\xAC";  // U+1FB00 to U+1FB3F
const std::string kXtermSixel = "\x1b[?2;0;1000;1000S\x1b[6;20;9t\x1b[?63;1;2;4c";
const std::string kTmuxVersion = "\x1bP>|tmux 3.3a\x1b\\";
const std::string kTmuxDa1 = "\x1b[?1;2c";
const std::string kKittyName = "\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;c";

struct LateCase {
  const char* name;
  TerminalGraphics forced;
  // Bytes that come on their own after this many reads of the input: replies and keys. The
  // first screen's own wait takes kFirstAnswersMs reads at most (1 ms each).
  std::vector<ScriptedHost::KeyBytes> input;
  std::string keys;  // the PC characters the chart reads, in order
  bool pixels;       // a sixel picture shows in the end
  bool sextants;     // the blocks are drawn with the sextants
  // Inside tmux: TMUX and TMUX_PANE set, tmux answering for a pane that passes images, and the
  // outer terminal answering through it as xterm with sixel does.
  bool in_tmux = false;
  size_t tmux_asked = 0;  // how often tmux was asked about the pane
};

void PrintTo(const LateCase& c, std::ostream* out) { *out << c.name; }

const LateCase kCases[] = {
    {"SilentTerminal", TerminalGraphics::Auto, {{60, "a"}}, "a", false, false},
    // Past the deadline a reply is read as the keys of the terminal would be: the key decoder
    // drops it.
    {"ReplyAfterTheDeadline",
     TerminalGraphics::Auto,
     {{60, "a"}, {3000, kXtermSixel + "b"}},
     "ab",
     false,
     false},
    {"LateSixelReplacesTheBlocks", TerminalGraphics::Auto, {{200, kXtermSixel}}, "", true, false},
    {"KeysBeforeBetweenAndAfterTheReplies",
     TerminalGraphics::Auto,
     {{60, "a\x1b[A"},
      {200, "\x1b[?2;0;1000;1000S"},
      {210, "b"},
      {220, "\x1b[6;20;9t\x1b[?63;1;2;4c"},
      {230, "c"}},
     "a" + std::string("\0H", 2) + "bc",
     true,
     false},
    // A reply too long is dropped whole while the answers are awaited, not read as keys.
    {"LongReplyWhilePendingIsNoKeys",
     TerminalGraphics::Auto,
     {{200, "\x1bP" + std::string(5000, 'x') + "\x1b\\"}, {210, "d"}, {220, kXtermSixel}},
     "d",
     true,
     false},
    {"BlocksWithTheNameLate",
     TerminalGraphics::Blocks,
     {{200, kKittyName}, {210, "e"}},
     "e",
     false,
     true},
    // tmux answers late (a slow link to the server's terminal): its pane is asked then, and the
    // questions through it go out after the first screen.
    {"TmuxAnswersLate",
     TerminalGraphics::Auto,
     {{200, kTmuxVersion + kTmuxDa1}},
     "",
     true,
     false,
     true,
     1},
    // TMUX leaked into a session that answers nothing: tmux, which could hang, is never run.
    {"TmuxNamedButNothingAnswers", TerminalGraphics::Auto, {{60, "a"}}, "a", false, false, true, 0},
};

class LateAnswers : public ::testing::TestWithParam<LateCase> {
 protected:
  void SetUp() override {
    host.environment["TERM"] = "xterm-256color";
    host.input_is_terminal = true;
    host.terminal_columns = 160;
    host.terminal_rows = 50;
    host.terminal_width_px = 1440;
    host.terminal_height_px = 1000;
    CurrentRuntime() = Runtime{.host = &host, .view = view.get(), .input = &pump};
    ResetKeyboard();
    ResetGraphics();
  }
  void TearDown() override {
    ResetGraphics();
    CurrentRuntime() = Runtime{};
  }

  ScriptedHost host;
  std::unique_ptr<TerminalView> view =
      std::make_unique<TerminalView>(host, GetParam().forced, host.MultiplexerInBetween());
  ScreenAndInputPump pump;
};

TEST_P(LateAnswers, TheChartComesFirstAndTheAnswersStillCount) {
  const LateCase& c = GetParam();
  host.keys.assign(c.input.begin(), c.input.end());
  if (c.in_tmux) {
    host.environment["TMUX"] = "/tmp/tmux-0/default,1,0";
    host.environment["TMUX_PANE"] = "%0";
    host.tmux_answers["display-message"] = "0 0 160 50 1 0 1 0 1 on bottom $0\n";
    host.answers = {{"\x1bPtmux;", kTmuxDa1 + kXtermSixel}};
  }
  int16_t driver = VGA;
  int16_t mode = VGAMed;
  InitGraph(driver, mode, "");
  ASSERT_TRUE(GraphicsScreenOpen());
  // Nothing came within the first screen's wait: it cost no more than that.
  EXPECT_LE(host.monotonic_ms, c.forced == TerminalGraphics::Blocks ? 0 : kFirstAnswersMs);
  SetColor(15);
  for (int x = 0; x < 640; x += 40) Line(x, 0, 639 - x, 349);
  EXPECT_FALSE(KeyPressed());
  const size_t first_screen = host.output.size();
  EXPECT_NE(host.output.find(kQuadrants), std::string::npos) << "no blocks on the first screen";
  EXPECT_EQ(host.output.find(kSixelImage), std::string::npos);
  // A signal while the answers are awaited hands the screen back.
  EXPECT_NE(host.terminal_restore.find(seq::kLeaveAlternateScreen), std::string::npos);
  std::string keys;
  while (host.monotonic_ms < 4000) {
    if (KeyPressed()) keys += ReadKey();
  }
  EXPECT_EQ(keys, c.keys);
  const std::string later = host.output.substr(first_screen);
  EXPECT_EQ(later.find(kSixelImage) != std::string::npos, c.pixels);
  EXPECT_EQ(later.find(kSextants) != std::string::npos, c.sextants);
  size_t pane_questions = 0;
  for (const std::vector<std::string>& command : host.tmux_commands) {
    pane_questions += !command.empty() && command[0] == "display-message";
  }
  EXPECT_EQ(pane_questions, c.tmux_asked);
  CloseGraph();
  EXPECT_EQ(host.terminal_restore, "") << "the terminal was not handed back";
}

INSTANTIATE_TEST_SUITE_P(Terminals, LateAnswers, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The chart ends before the answers came: they are read before the terminal is handed back, so
// that none reaches whoever reads the terminal next (the shell), and nothing more is asked.
TEST(LateAnswersAtTheEnd, AreReadBeforeTheTerminalIsHandedBack) {
  ScriptedHost host;
  // GNU screen named, and the terminal names itself late: kitty's question would be next.
  host.environment = {{"TERM", "xterm-256color"}, {"STY", "1234.pts-0.host"}};
  host.input_is_terminal = true;
  host.keys = {{.after_reads = 300, .bytes = kKittyName}};
  TerminalView view(host, TerminalGraphics::Auto, host.MultiplexerInBetween());
  ScreenAndInputPump pump;
  CurrentRuntime() = Runtime{.host = &host, .view = &view, .input = &pump};
  ResetKeyboard();
  ResetGraphics();
  int16_t driver = VGA;
  int16_t mode = VGAMed;
  InitGraph(driver, mode, "");
  ASSERT_TRUE(GraphicsScreenOpen());
  EXPECT_FALSE(KeyPressed());
  CloseGraph();
  EXPECT_TRUE(host.keys.empty()) << "an answer was left for the shell";
  EXPECT_EQ(host.output.find(seq::kKittyGraphicsQuery), std::string::npos)
      << "asked on as the chart ended";
  EXPECT_EQ(host.terminal_restore, "");
  ResetGraphics();
  CurrentRuntime() = Runtime{};
}

// Inside tmux, which answers at once, while the tmux command that tells where the pane stands
// takes its time: the first screen does not wait for it, and once it answers, the questions go
// through tmux and the picture replaces the blocks.
TEST(LateAnswersInTmux, ASlowTmuxCommandHoldsNothingUp) {
  ScriptedHost host;
  host.environment = {{"TERM", "screen"}, {"TMUX", "/tmp/tmux-0/default,1,0"}, {"TMUX_PANE", "%0"}};
  host.input_is_terminal = true;
  host.terminal_columns = 160;
  host.terminal_rows = 50;
  host.terminal_width_px = 1440;
  host.terminal_height_px = 1000;
  host.answers = {{ProbeQuestions(false), kTmuxVersion + kTmuxDa1},
                  {"\x1bPtmux;", kTmuxDa1 + kXtermSixel}};
  host.tmux_answers["display-message"] = "0 0 160 50 1 0 1 0 1 on bottom $0\n";
  std::promise<void> answer;
  std::shared_future<void> answered = answer.get_future().share();
  host.tmux_answers_wait = [answered] { answered.wait(); };
  TerminalView view(host, TerminalGraphics::Auto, host.MultiplexerInBetween());
  ScreenAndInputPump pump;
  CurrentRuntime() = Runtime{.host = &host, .view = &view, .input = &pump};
  ResetKeyboard();
  ResetGraphics();
  int16_t driver = VGA;
  int16_t mode = VGAMed;
  InitGraph(driver, mode, "");
  ASSERT_TRUE(GraphicsScreenOpen());
  SetColor(15);
  for (int x = 0; x < 640; x += 40) Line(x, 0, 639 - x, 349);
  for (int look = 0; look < 5; ++look) EXPECT_FALSE(KeyPressed());
  EXPECT_NE(host.output.find(kQuadrants), std::string::npos) << "no blocks while tmux is asked";
  EXPECT_EQ(host.output.find("\x1bPtmux;"), std::string::npos) << "asked through tmux too soon";
  answer.set_value();
  for (int look = 0; look < 2000 && host.output.find(kSixelImage) == std::string::npos; ++look) {
    EXPECT_FALSE(KeyPressed());
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  EXPECT_NE(host.output.find(kSixelImage), std::string::npos) << "no picture once tmux answered";
  CloseGraph();
  ResetGraphics();
  CurrentRuntime() = Runtime{};
}

}  // namespace
}  // namespace murvex::testing
