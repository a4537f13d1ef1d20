#include "platform/keyboard/keyboard.h"

#include <gtest/gtest.h>

#include "platform/events/screen_and_input_pump.h"
#include "platform/graph/graph.h"
#include "platform/multiplexer/tmux_multiplexer.h"
#include "platform/run/run_registry.h"
#include "platform/terminal/terminal_probe.h"
#include "platform/terminal_codes/terminal_sequences.h"
#include "platform/view_choice/terminal_view.h"
#include "platform/view_choice/view_choice.h"
#include "support/scripted_host.h"

namespace murvex::testing {
namespace {

// The key test and key read over the scripted host's bytes, the decoder running for real.
class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    CurrentRuntime() = Runtime{.host = &host, .input = &pump};
    ResetKeyboard();
  }
  void TearDown() override { CurrentRuntime() = Runtime{}; }

  // Key tests until one answers yes; -1 when none does within `limit`.
  int KeyTestsUntilPressed(int limit = 1000) {
    for (int tests = 1; tests <= limit; ++tests) {
      if (KeyPressed()) return tests;
    }
    return -1;
  }

  ScriptedHost host;
  ScreenAndInputPump pump;
};

TEST_F(Keyboard, KeyTestConsumesNothing) {
  host.keys = {{.after_reads = 0, .bytes = "x"}};
  EXPECT_TRUE(KeyPressed());
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_FALSE(KeyPressed());
}

TEST_F(Keyboard, ExtendedKeyLeavesItsScanCodeWaiting) {
  host.keys = {{.after_reads = 0, .bytes = "\x1b[A"}};
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), '\0');
  int reads_before = host.input_reads;
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(host.input_reads, reads_before) << "a waiting scan code needs no input";
  EXPECT_EQ(ReadKey(), 72);
  EXPECT_FALSE(KeyPressed());
}

// With nothing to wait for but the clock, each key test sleeps until the wall clock's next second.
TEST_F(Keyboard, KeyTestSleepsUntilTheNextSecond) {
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(host.input_waits,
            std::vector<InputWait>(5, InputWait{.until_next_second = true, .max_ms = -1}));
}

TEST_F(Keyboard, LoneEscWaitsOnlyUntilItsDeadline) {
  host.ms_per_input_wait = 7;  // the clock moves 7 ms in a wait, less when less was asked for
  host.keys = {{.after_reads = 0, .bytes = "\x1b"}};
  EXPECT_EQ(KeyTestsUntilPressed(), 6);
  EXPECT_EQ(ReadKey(), 27);
  // The Esc came at 7 ms and is due at 37 ms: the waits stop short at the deadline, or at the
  // second's turn if that comes first.
  EXPECT_EQ(host.input_waits_ms, (std::vector<int>{-1, 30, 23, 16, 9, 2}));
  for (const InputWait& wait : host.input_waits) EXPECT_TRUE(wait.until_next_second);
  EXPECT_EQ(host.monotonic_ms, 37u);
}

// A key that comes during a wait ends it: the key test that slept answers yes.
TEST_F(Keyboard, AKeyDuringTheWaitIsPressedAtOnce) {
  host.keys = {{.after_reads = 3, .bytes = "k"}};
  EXPECT_EQ(KeyTestsUntilPressed(), 3);
  EXPECT_TRUE(host.input_waits.back().until_next_second) << "the key came while it slept";
  EXPECT_EQ(ReadKey(), 'k');
}

// A key already decoded needs no wait at all: the scan code of an extended key, say.
TEST_F(Keyboard, WaitingKeysAreTestedWithoutSleeping) {
  host.keys = {{.after_reads = 0, .bytes = "\x1b[A"}};
  ASSERT_TRUE(KeyPressed());
  ASSERT_EQ(ReadKey(), '\0');
  host.input_waits.clear();
  ASSERT_EQ(ReadKey(), 72);
  EXPECT_TRUE(host.input_waits.empty()) << "the scan code was waiting";
}

TEST_F(Keyboard, SequenceSplitAcrossReadsIsOneKey) {
  host.keys = {{.after_reads = 0, .bytes = "\x1b["}, {.after_reads = 3, .bytes = "15~"}};
  EXPECT_GT(KeyTestsUntilPressed(), 1);
  EXPECT_EQ(ReadKey(), '\0');
  EXPECT_EQ(ReadKey(), 63);  // F5
}

TEST_F(Keyboard, ReadKeyWaitsForAKey) {
  host.keys = {{.after_reads = 5, .bytes = "q"}};
  EXPECT_EQ(ReadKey(), 'q');
  EXPECT_EQ(host.input_reads, 5);
}

TEST_F(Keyboard, EndOfInputIsAKeyThatNeverRunsOut) {
  host.input_ends_when_keys_run_out = true;
  host.keys = {{.after_reads = 0, .bytes = "a"}};
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 26);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 26);
}

TEST_F(Keyboard, SequenceCutByEndOfInputComesOutAsItsBytes) {
  host.input_ends_when_keys_run_out = true;
  host.keys = {{.after_reads = 0, .bytes = "\x1b["}};
  EXPECT_EQ(ReadKey(), 27);
  EXPECT_EQ(ReadKey(), '[');
  EXPECT_EQ(ReadKey(), 26);
}

TEST_F(Keyboard, ResetForgetsWaitingKeys) {
  host.keys = {{.after_reads = 0, .bytes = "\x1bOP"}};
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), '\0');
  ResetKeyboard();
  EXPECT_FALSE(KeyPressed());
}

// The keyboard with the chart on a terminal that is asked what it shows as the screen opens.
class KeyboardOnATerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    host.environment["TERM"] = "xterm-256color";
    host.input_is_terminal = true;
    // 1440 x 1000 pixels in cells of 9 x 20.
    host.terminal_columns = 160;
    host.terminal_rows = 50;
    host.terminal_width_px = 1440;
    host.terminal_height_px = 1000;
    CurrentRuntime() = Runtime{.host = &host, .view = &view, .input = &pump};
    ResetKeyboard();
    ResetGraphics();
  }
  void TearDown() override {
    ResetGraphics();
    CurrentRuntime() = Runtime{};
  }
  void OpenScreen() {
    int16_t driver = VGA;
    int16_t mode = VGAMed;
    InitGraph(driver, mode, "");
    ASSERT_TRUE(GraphicsScreenOpen());
  }

  ScriptedHost host;
  TerminalView view{host, TerminalGraphics::Auto, host.MultiplexerInBetween()};
  ScreenAndInputPump pump;
};

struct ProbeKeysCase {
  const char* name;
  std::string typed_before;  // readable before the terminal's answer
  std::string answer;        // the answer, with whatever was typed among it
  std::string keys;          // the PC characters read after the screen opened
};

void PrintTo(const ProbeKeysCase& c, std::ostream* out) { *out << c.name; }

std::string Scan(int code) { return std::string(1, '\0') + static_cast<char>(code); }

const ProbeKeysCase kProbeKeysCases[] = {
    {"KeysBeforeAmongAndAfterTheReplies", "q\x1b[D",
     "\x1b[?2;0;1000;1000S\x1b[B\x1b[6;20;9t\x1b[?63;1;2;4c\x1bOP",
     "q" + Scan(75) + Scan(80) + Scan(59)},
    {"CharacterAndKeyInOneRead", "\xc3\xa9\x1b[1;5C", "\x1b[?62;c", "\x82" + Scan(116)},
    // Typed a read (100 ms) apart, an Esc and the letters after it are three keys, as they
    // would be after the probe.
    {"EscAloneThenLettersLater", "\x1b", "[A\x1b[?62;c", "\x1b[A"},
    // Pressed as the program starts, just before the DA1 answers: each is the key it is later.
    {"AltX", "\x1bX", "\x1b[?62;c", "\x1bX"},
    {"AltCaret", "\x1b^", "\x1b[?62;c", "\x1b^"},
    {"AltP", "\x1bP", "\x1b[?62;c", "\x1bP"},
    {"AltUnderscore", "\x1b_", "\x1b[?62;c", "\x1b_"},
    {"AltBracket", "\x1b]", "\x1b[?62;c", "\x1b]"},
    {"CsiOneU", "\x1b[1u", "\x1b[?62;c", "\x1b[1u"},
    {"CsiTwoDollarY", "\x1b[2$y", "\x1b[?62;c", Scan(82) + "y"},
};

class KeysTypedDuringTheProbe : public KeyboardOnATerminal,
                                public ::testing::WithParamInterface<ProbeKeysCase> {};

TEST_P(KeysTypedDuringTheProbe, AreTheKeysTheyWouldBeAfterIt) {
  const ProbeKeysCase& c = GetParam();
  host.ms_per_input_wait = 100;
  host.keys = {{.after_reads = 0, .bytes = c.typed_before}};
  host.answers = {{ProbeQuestions(), c.answer}};
  OpenScreen();
  // Alt+P and its like are keys once the time a reply would take is up, as after the probe.
  std::string keys;
  for (int look = 0; keys.size() < c.keys.size() && look < 5; ++look) {
    while (keys.size() < c.keys.size() && KeyPressed()) keys += ReadKey();
  }
  EXPECT_EQ(keys, c.keys);
  EXPECT_FALSE(KeyPressed());
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeysTypedDuringTheProbe, ::testing::ValuesIn(kProbeKeysCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Inside tmux, which wipes a sixel image as it redraws a pane that has the focus back, the focus
// report is no key, and a key test once that redraw is done sends the whole picture again.
TEST_F(KeyboardOnATerminal, TheFocusBackThroughTmuxSendsThePictureAgain) {
  host.environment["TMUX"] = "/tmp/tmux-0/default,1,0";
  host.answers = {{ProbeQuestions(false), "\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c"},
                  {"\x1bPtmux;", "\x1b[?1;2c\x1b[?2;0;1000;1000S\x1b[?63;1;2;4c"}};
  OpenScreen();
  // Each wait lasts as long as it may: till the redraw due, when one is.
  host.ms_per_input_wait = 1000;
  const std::string whole = "\"1;1;1000;750";
  EXPECT_FALSE(KeyPressed());
  ASSERT_NE(host.output.find(whole), std::string::npos) << "the first picture";
  ASSERT_NE(host.output.find(seq::kEnableFocusEvents), std::string::npos);
  // And once more a while later, for a redraw of tmux's that may have dropped it.
  host.output.clear();
  EXPECT_FALSE(KeyPressed());
  EXPECT_FALSE(KeyPressed());
  ASSERT_NE(host.output.find(whole), std::string::npos) << "the first picture again";

  struct Step {
    std::string bytes;
    bool whole_again;
  };
  // The focus back: the whole picture once tmux's redraw is done, and once more a while later.
  for (const Step& step :
       {Step{"\x1b[O", false}, Step{"\x1b[I", true}, Step{"", true}, Step{"", false}}) {
    host.output.clear();
    host.keys = {{.after_reads = 0, .bytes = step.bytes}};
    EXPECT_FALSE(KeyPressed()) << "no key";
    // The wait till tmux's own redraw is done, and the key test after it.
    EXPECT_FALSE(KeyPressed());
    EXPECT_FALSE(KeyPressed());
    EXPECT_EQ(host.output.find(whole) != std::string::npos, step.whole_again)
        << "after " << step.bytes.size() << " bytes";
  }
}

// A terminal attached to tmux's session is asked again in the middle of a key test: a key begun
// as its answer ended and finished in the next read is the one key it was, after those typed
// before it.
TEST_F(KeyboardOnATerminal, AKeyCutOffByTheAskingOfAnAttachedTerminalIsOneKey) {
  host.environment["TMUX"] = "/tmp/tmux-0/default,1,3";
  host.environment["TMUX_PANE"] = "%2";
  host.tmux_answers["display-message"] = "0 0 160 50 1 0 1 0 1 on bottom $3\n";
  const std::string tmux = "\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c";
  host.answers = {
      {ProbeQuestions(false), tmux},
      {TmuxPassthrough(ProbeQuestions()), "\x1b[?1;2c\x1b[?2;0;1000;1000S\x1b[?63;1;2;4c"}};
  OpenScreen();
  EXPECT_FALSE(KeyPressed());

  host.tmux_notices = "%client-session-changed /dev/pts/2 $3 chart\n";
  host.tmux_answers["list-clients"] = "1 client-9\n0 /dev/pts/2\n";
  host.answers = {
      {ProbeQuestions(false), tmux},
      {TmuxPassthrough(ProbeQuestions()), "\x1b[?1;2c\x1b_Gi=31;OK\x1b\\\x1b[?62;c\x1b["}};
  // "q" before the questions; the rest of the cursor key in the read after the asking.
  host.keys = {{.after_reads = host.input_reads, .bytes = "q"},
               {.after_reads = host.input_reads + 4, .bytes = "D"}};
  host.output.clear();
  std::string keys;
  for (int test = 0; test < 20 && keys.size() < 3; ++test) {
    if (KeyPressed()) keys += ReadKey();
  }
  EXPECT_EQ(keys, "q" + Scan(75));
  EXPECT_NE(host.output.find("\x1b\x1b_Ga=T"), std::string::npos) << "kitty's picture";
}

}  // namespace
}  // namespace murvex::testing
