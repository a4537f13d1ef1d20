// The built program in a real pseudo-terminal, as a person at a terminal meets it.
#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <cstdint>
#include <regex>

#include "platform/terminal_codes/terminal_sequences.h"
#include "support/pty_process.h"

namespace murvex::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Generous: a sanitizer build starts slowly.
constexpr seconds kPatience{10};

PtyOptions Murvex(std::vector<std::string> arguments) {
  PtyOptions options;
  options.arguments = std::move(arguments);
  options.arguments.insert(options.arguments.begin(), "--display=none");
  return options;
}

// The exit report of a short run on row 11, in the colours of a scheme.
void ExpectReport(const VtermScreen& screen, int sentence_color, int number_color) {
  EXPECT_EQ(screen.Text(10, 11, 22), "You were in MURVEX for") << screen.Dump();
  // A short run: no hours or minutes, and a few seconds at most.
  EXPECT_EQ(screen.Text(32, 11, 23), "  0 hours,  0 minutes, ") << screen.Dump();
  EXPECT_EQ(screen.Text(55, 11, 1), " ");
  EXPECT_TRUE(screen.Text(56, 11, 1) >= "0" && screen.Text(56, 11, 1) <= "9") << screen.Dump();
  EXPECT_EQ(screen.Text(58, 11, 8), "seconds.") << screen.Dump();
  for (int column : {10, 31, 36, 41, 46, 53, 58, 65}) {
    EXPECT_EQ(screen.Foreground(column, 11), sentence_color) << "column " << column;
  }
  for (int column : {34, 44, 56}) {
    EXPECT_EQ(screen.Foreground(column, 11), number_color) << "column " << column;
  }
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), 20);
}

void ExpectHandedBack(PtyProcess& run) {
  EXPECT_TRUE(SameSettings(run.SettingsNow(), run.SettingsAtStart()))
      << "found " << DescribeSettings(run.SettingsAtStart()) << ", left "
      << DescribeSettings(run.SettingsNow());
  EXPECT_TRUE(run.Screen().CursorVisible());
}

TEST(TerminalRun, UnmappedDriveABlinksTheInvalidDriveMessage) {
  PtyProcess run(Murvex({"a:"}));
  ASSERT_EQ(run.StartError(), "");
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value()) << "did not end";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0})) << Describe(*status);
  const VtermScreen& screen = run.Screen();
  EXPECT_EQ(screen.Text(20, 10, 32), "Invalid drive given as parameter") << screen.Dump();
  // Standard error, on the same terminal, says why, below the program's line.
  EXPECT_EQ(screen.RowText(11), "murvex: A: no drive mapped; --drive=A:PATH maps one");
  for (int column : {20, 36, 51}) {
    EXPECT_TRUE(screen.Blinks(column, 10)) << "column " << column;
    EXPECT_EQ(screen.Foreground(column, 10), 7) << "column " << column;
  }
  ExpectHandedBack(run);
}

TEST(TerminalRun, KeyEndsTheChartAndTheReportStandsOnRowEleven) {
  PtyProcess run(Murvex({}));
  ASSERT_EQ(run.StartError(), "");
  ASSERT_TRUE(run.WaitForRawMode(kPatience)) << "the terminal was never put in raw mode";
  run.Send("x");
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value()) << "did not end:\n" << run.Screen().Dump();
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0})) << Describe(*status);
  ExpectReport(run.Screen(), 4, 14);  // red and yellow
  ExpectHandedBack(run);
}

// Whatever the terminal's output processing, each line end of the console reaches it as one
// CR LF: never CR CR LF where the terminal adds its own CR, never a bare LF where it does not.
TEST(TerminalRun, EachLineEndReachesTheTerminalAsOneCrLf) {
  struct Case {
    const char* name;
    tcflag_t cleared_output_flags;
    std::vector<std::string> arguments;
    bool key;  // a key ends the chart; otherwise the run ends by itself
  };
  const Case cases[] = {
      {"as set up (ONLCR)", 0, {}, true},
      {"as set up, invalid drive", 0, {"a:"}, false},
      {"stty -onlcr", ONLCR, {}, true},
      {"stty -opost", OPOST, {"a:"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyOptions options = Murvex(c.arguments);
    options.adjust_settings = [&](termios& settings) {
      settings.c_oflag &= ~c.cleared_output_flags;
    };
    PtyProcess run(options);
    ASSERT_EQ(run.StartError(), "");
    if (c.key) {
      ASSERT_TRUE(run.WaitForRawMode(kPatience));
      run.Send("x");
    }
    ASSERT_TRUE(run.WaitForExit(kPatience).has_value()) << run.Screen().Dump();
    const std::string& bytes = run.Output();
    ASSERT_NE(bytes.find("\r\n"), std::string::npos) << "no line end at all";
    EXPECT_EQ(bytes.find("\r\r"), std::string::npos) << "a doubled CR";
    for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
      EXPECT_TRUE(at > 0 && bytes[at - 1] == '\r') << "a line feed without its CR at byte " << at;
    }
    ExpectHandedBack(run);
  }
}

TEST(TerminalRun, MonoReportIsLightGrayAndNoColorLeavesColoursOut) {
  {
    PtyProcess run(Murvex({"/m"}));
    ASSERT_TRUE(run.WaitForRawMode(kPatience));
    run.Send("x");
    ASSERT_TRUE(run.WaitForExit(kPatience).has_value());
    ExpectReport(run.Screen(), 7, 7);
  }
  PtyOptions options = Murvex({});
  options.environment["NO_COLOR"] = "1";
  PtyProcess run(options);
  ASSERT_TRUE(run.WaitForRawMode(kPatience));
  run.Send("x");
  ASSERT_TRUE(run.WaitForExit(kPatience).has_value());
  ExpectReport(run.Screen(), kDefaultColor, kDefaultColor);
}

TEST(TerminalRun, CtrlCIsAKeyLikeAnyOther) {
  PtyProcess run(Murvex({}));
  ASSERT_TRUE(run.WaitForRawMode(kPatience));
  run.Send("\x03");
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0})) << Describe(*status);
  EXPECT_EQ(run.Screen().Text(10, 11, 22), "You were in MURVEX for") << run.Screen().Dump();
}

struct PromptCase {
  const char* name;
  std::string answer;  // typed at the prompt
  bool chart_waits;    // the answer was one key, and the chart then waits for its own
};

class DiskPrompt : public ::testing::TestWithParam<PromptCase> {};

// The prompt shows, waits for its key, and is cleared for the chart. é is two bytes from the
// terminal but one key; an arrow's two characters are the 0 that answers the prompt and the 72
// that ends the chart, with no other key typed.
TEST_P(DiskPrompt, ShowsAndWaitsForItsKey) {
  const PromptCase& c = GetParam();
  PtyProcess run(Murvex({"/w"}));
  ASSERT_TRUE(run.WaitForText("Insert disk and hit any key", kPatience)) << run.Screen().Dump();
  EXPECT_EQ(run.Screen().Text(20, 10, 27), "Insert disk and hit any key");
  EXPECT_EQ(run.Screen().Foreground(20, 10), 7);
  EXPECT_EQ(run.Screen().CursorColumn(), 47);
  EXPECT_EQ(run.Screen().CursorRow(), 10);
  ASSERT_TRUE(run.WaitForRawMode(kPatience));
  run.Pump(milliseconds(300));
  EXPECT_TRUE(run.Running()) << "the prompt did not wait";

  run.Send(c.answer);
  if (c.chart_waits) {
    EXPECT_TRUE(run.WaitUntil(
        [](const VtermScreen& screen) { return !screen.Contains("Insert disk"); }, kPatience))
        << "the prompt was not cleared";
    run.Pump(milliseconds(300));
    EXPECT_TRUE(run.Running()) << "the chart did not wait";
    run.Send("y");
  }
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value()) << "still waiting:\n" << run.Screen().Dump();
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0}));
  ExpectReport(run.Screen(), 4, 14);
}

INSTANTIATE_TEST_SUITE_P(Answers, DiskPrompt,
                         ::testing::Values(PromptCase{"Letter", "x", true},
                                           PromptCase{"AccentedLetterIsOneKey", "\xc3\xa9", true},
                                           PromptCase{"ArrowLeavesItsScanCodeToEndTheChart",
                                                      "\x1b[A", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalRun, ChartOnTheTerminalEndsWithTheReportOnTheNormalScreen) {
  PtyOptions options;
  options.arguments = {"--display=terminal"};
  PtyProcess run(options);
  ASSERT_TRUE(
      run.WaitUntil([](const VtermScreen& screen) { return screen.AlternateScreen(); }, kPatience));
  ASSERT_TRUE(run.WaitForRawMode(kPatience));
  run.Send("\x1b[24~");  // F12: two characters, the first ends the chart
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0}));
  EXPECT_FALSE(run.Screen().AlternateScreen());
  ExpectReport(run.Screen(), 4, 14);
  ExpectHandedBack(run);
}

// The row of the terminal view that shows the live clock; empty while none does.
std::string ClockRow(const VtermScreen& screen) {
  for (int row = 1; row <= screen.Rows(); ++row) {
    std::string text = screen.RowText(row);
    if (text.find("Current Time:") != std::string::npos) return text;
  }
  return "";
}

// Waits until the clock shown has changed `count` times: the program has gone on reading input
// and drawing for at least that many seconds less one.
bool ClockChanges(PtyProcess& run, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string before = ClockRow(run.Screen());
    if (!run.WaitUntil(
            [&](const VtermScreen& screen) {
              const std::string now = ClockRow(screen);
              return !now.empty() && now != before;
            },
            kPatience)) {
      return false;
    }
  }
  return true;
}

// Replies of a terminal that arrive while the chart is up, early or late, whole or in pieces,
// never end it; a typed Alt+P, which begins like one of them, still does, once it cannot be one.
TEST(TerminalRun, TerminalRepliesNeverEndTheChart) {
  PtyOptions options;
  options.arguments = {"--display=terminal"};
  PtyProcess run(options);
  ASSERT_TRUE(run.WaitForText("Current Time:", kPatience)) << run.Screen().Dump();
  ASSERT_TRUE(run.WaitForRawMode(kPatience));
  const std::string esc = "\x1b";
  const std::string st = esc + "\\";
  for (const std::string& reply : {
           esc + "[?64;1;2;6;9;15;16;17;18;21;22;28c",  // DA1
           esc + "[>41;379;0c",                         // DA2
           esc + "[6;20;10t",                           // cell size
           esc + "[?2;0;1000;1000S",                    // graphics geometry
           esc + "[?0u",                                // keyboard flags
           esc + "[I" + esc + "[O",                     // focus in and out
           esc + "P>|XTerm(379)" + st,                  // XTVERSION
           esc + "_Gi=31;OK" + st,                      // kitty graphics
           esc + "]11;rgb:0000/0000/0000\x07",          // OSC colour, ended by BEL
       }) {
    run.Send(reply);
  }
  // One reply cut in two reads, the second well within the time a begun reply is held.
  run.Send(esc + "_Gi=31;");
  run.Pump(milliseconds(20));
  run.Send("OK" + st);
  ASSERT_TRUE(ClockChanges(run, 2)) << "the chart ended:\n" << run.Screen().Dump();
  EXPECT_TRUE(run.Running());

  run.Send(esc + "P");
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value()) << "Alt+P did not end the chart:\n" << run.Screen().Dump();
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0}));
  ExpectReport(run.Screen(), 4, 14);
  ExpectHandedBack(run);
}

// A terminal whose answers to the probe are too long or never ended, before its DA1: they are
// dropped, never read as keys, and the chart stays up until a key is typed.
TEST(TerminalRun, OverlongRepliesToTheProbeAreNoKeys) {
  const std::string esc = "\x1b";
  const std::string da1 = esc + "[?62;c";
  for (const std::string& before : {
           esc + "P" + std::string(5000, 'x') + esc + "\\",            // a DCS of 5,000 bytes
           esc + "P1$r" + std::string(20000, '1') + "m" + esc + "\\",  // a DECRQSS of 20 KB
           esc + "P>|xterm(1)",                                        // XTVERSION never ended
           esc + "[6;99999999999999;99999999999999t",                  // a window report too long
       }) {
    SCOPED_TRACE(::testing::PrintToString(before.substr(0, 12)));
    PtyOptions options;
    options.arguments = {"--display=terminal", "--terminal-graphics=blocks"};
    options.answers = {{std::string(seq::kPrimaryAttributesQuery), before + da1}};
    PtyProcess run(options);
    ASSERT_EQ(run.StartError(), "");
    ASSERT_TRUE(run.WaitForText("Current Time:", kPatience)) << run.Screen().Dump();
    ASSERT_TRUE(ClockChanges(run, 2)) << "the chart ended:\n" << run.Screen().Dump();
    EXPECT_TRUE(run.Running());
    run.Send("x");
    auto status = run.WaitForExit(kPatience);
    ASSERT_TRUE(status.has_value()) << "the key did not end the chart";
    EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0}));
    ExpectHandedBack(run);
  }
}

// A terminal that changes its size is drawn again in full: the date line, which never changes by
// itself, comes back on the blanked screen.
TEST(TerminalRun, ResizedTerminalIsDrawnAgain) {
  PtyOptions options;
  options.arguments = {"--display=terminal"};
  PtyProcess run(options);
  ASSERT_TRUE(run.WaitForText("Current Time:", kPatience)) << run.Screen().Dump();
  ASSERT_TRUE(run.WaitForText("Current Date:", kPatience));

  run.Resize(100, 30);
  EXPECT_FALSE(run.Screen().Contains("Current Date:"));
  EXPECT_TRUE(run.WaitForText("Current Date:", kPatience)) << run.Screen().Dump();
  run.Send("x");
  ASSERT_TRUE(run.WaitForExit(kPatience).has_value());
}

// Each kind of terminal, with the display left to the program: what it shows, and that nothing is
// sent that it cannot take. A dumb terminal gets no escape sequence at all, but plain lines: the
// reason for no chart, the prompt before its key, the chart's figures, the report. The Linux
// console gets no bright background. The report's text stands on black wherever colours are sent.
TEST(TerminalRun, EachTerminalGetsOnlyWhatItCanShow) {
  struct Case {
    const char* term;
    std::vector<std::string> arguments;
    bool sequences;           // escape sequences may be sent at all
    const char* shown_first;  // text on the terminal before the first key
  };
  const Case cases[] = {
      {"dumb", {}, false, "the terminal (TERM=dumb) cannot place characters"},
      {"dumb", {"/w"}, false, "Insert disk and hit any key"},
      {"dumb", {"/m"}, false, "the terminal (TERM=dumb) cannot place characters"},
      {"linux", {}, true, "Current Time:"},
      {"linux", {"/m"}, true, "Current Time:"},
      {"xterm-256color", {}, true, "Current Time:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("TERM=") + c.term + (c.arguments.empty() ? "" : " " + c.arguments[0]));
    PtyOptions options;
    options.arguments = c.arguments;
    options.environment["TERM"] = c.term;
    PtyProcess run(options);
    ASSERT_EQ(run.StartError(), "");
    ASSERT_TRUE(run.WaitForText(c.shown_first, kPatience)) << run.Screen().Dump();
    ASSERT_TRUE(run.WaitForRawMode(kPatience));
    run.Pump(milliseconds(200));
    EXPECT_TRUE(run.Running()) << "it did not wait for a key";
    run.Send("x");
    if (c.arguments == std::vector<std::string>{"/w"}) {
      run.Pump(milliseconds(200));
      EXPECT_TRUE(run.Running()) << "the chart did not wait for its own key";
      run.Send("y");
    }
    auto status = run.WaitForExit(kPatience);
    ASSERT_TRUE(status.has_value()) << "did not end:\n" << run.Screen().Dump();
    EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0})) << Describe(*status);
    const std::string& bytes = run.Output();
    if (!c.sequences) {
      EXPECT_EQ(bytes.find('\x1b'), std::string::npos) << ::testing::PrintToString(bytes);
      // The figures, in the chart's words, between the notice and the report.
      struct statvfs drive {};
      ASSERT_EQ(statvfs(".", &drive), 0);
      const std::string total =
          "Total Disk Space is: " + std::to_string(uint64_t{drive.f_frsize} * drive.f_blocks) +
          " bytes\r\nUsed Space: +[0-9]+ bytes\r\nFree Space: +[0-9]+ bytes\r\n"
          "Free [0-9]+%\r\nUsed [0-9]+%\r\nCurrent Date: [A-Za-z]+, [A-Za-z]+ [0-9]+, [0-9]+\r\n";
      std::smatch figures;
      EXPECT_TRUE(std::regex_search(bytes, figures, std::regex(total)))
          << ::testing::PrintToString(bytes);
      EXPECT_LT(static_cast<size_t>(figures.position(0)), bytes.find("You were in MURVEX"));
      EXPECT_TRUE(run.Screen().Contains("You were in MURVEX for  0 hours,  0 minutes,"))
          << run.Screen().Dump();
    } else {
      const std::regex bright_background("\x1b\\[([0-9;]*;)?10[0-7][;m]");
      if (std::string(c.term) == "linux") {
        EXPECT_FALSE(std::regex_search(bytes, bright_background)) << "a bright background";
      }
      EXPECT_EQ(run.Screen().Text(10, 11, 22), "You were in MURVEX for") << run.Screen().Dump();
      for (int column : {10, 34, 58}) {
        EXPECT_EQ(run.Screen().Background(column, 11), 0) << "column " << column;
      }
      EXPECT_EQ(run.Screen().Background(5, 11), kDefaultColor) << "left of the text";
    }
    ExpectHandedBack(run);
  }
}

}  // namespace
}  // namespace murvex::testing
