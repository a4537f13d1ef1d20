// What the text screen shows on a real terminal emulator, fed with the bytes the program sent:
// positions, colours, blink and where the cursor is left.
#include <gtest/gtest.h>

#include <string>

#include "support/program_run.h"
#include "support/vterm_screen.h"

namespace murvex::testing {
namespace {

VtermScreen ScreenOf(const std::string& bytes) {
  VtermScreen screen;
  screen.Feed(bytes);
  return screen;
}

TEST(ConsoleOutput, InvalidDriveMessageBlinksInLightGray) {
  ScriptedHost host = ExampleHost();
  ProgramResult result = RunMurvex(host, "a:");
  ASSERT_EQ(result.exit_code, 0);

  VtermScreen screen = ScreenOf(host.output);
  EXPECT_EQ(screen.Text(20, 10, 32), "Invalid drive given as parameter") << screen.Dump();
  EXPECT_EQ(screen.Text(1, 10, 19), std::string(19, ' '));
  for (int column : {20, 35, 51}) {
    EXPECT_EQ(screen.Foreground(column, 10), 7) << column;
    EXPECT_TRUE(screen.Blinks(column, 10)) << column;
  }
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), 11);
}

TEST(ConsoleOutput, ReportInRedAndYellowWithTheCursorOnRowTwenty) {
  ScriptedHost host = ExampleHost();
  host.clock_readings = {At(10, 15, 40), At(10, 15, 40), At(10, 17, 5)};
  ASSERT_EQ(RunMurvex(host, "").exit_code, 0);

  VtermScreen screen = ScreenOf(host.output);
  EXPECT_EQ(screen.RowText(11), "         You were in MURVEX for  0 hours,  1 minutes, 25 seconds.")
      << screen.Dump();
  for (int row = 1; row <= 25; ++row) {
    if (row != 11) {
      EXPECT_EQ(screen.RowText(row), "") << "row " << row;
    }
  }
  struct {
    int first, last, color;
  } spans[] = {{10, 31, 4}, {33, 34, 14}, {36, 41, 4}, {43, 44, 14},
               {46, 53, 4}, {55, 56, 14}, {58, 65, 4}};
  for (const auto& span : spans) {
    for (int column = span.first; column <= span.last; ++column) {
      if (screen.CellText(column, 11) == " ") continue;  // a blank shows no colour
      EXPECT_EQ(screen.Foreground(column, 11), span.color) << "column " << column;
      EXPECT_FALSE(screen.Blinks(column, 11)) << "column " << column;
    }
  }
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), 20);
}

// While the prompt waits it stands alone on the cleared screen, light grey at column 20, row 10,
// with the cursor right behind it.
TEST(ConsoleOutput, PromptStandsAloneWithTheCursorBehindIt) {
  ScriptedHost host = ExampleHost();
  host.keys = {{.after_reads = 0, .bytes = "kk"}};
  ASSERT_EQ(RunMurvex(host, "/w").exit_code, 0);
  const std::string prompt = "Insert disk and hit any key";
  const size_t end = host.output.find(prompt);
  ASSERT_NE(end, std::string::npos);

  VtermScreen screen = ScreenOf(host.output.substr(0, end + prompt.size()));
  EXPECT_EQ(screen.Text(20, 10, 27), prompt) << screen.Dump();
  EXPECT_EQ(screen.Foreground(20, 10), 7);
  EXPECT_FALSE(screen.Blinks(20, 10));
  EXPECT_EQ(screen.CursorColumn(), 47);
  EXPECT_EQ(screen.CursorRow(), 10);
  for (int row = 1; row <= 25; ++row) {
    if (row != 10) {
      EXPECT_EQ(screen.RowText(row), "") << "row " << row;
    }
  }
}

// NO_COLOR: the same screen without a colour sequence; blink is an attribute, not a colour.
TEST(ConsoleOutput, NoColorSendsNoColourSequences) {
  ScriptedHost host = ExampleHost();
  host.color_allowed = false;
  ASSERT_EQ(RunMurvex(host, "b").exit_code, 0);

  VtermScreen screen = ScreenOf(host.output);
  EXPECT_EQ(screen.Text(20, 10, 32), "Invalid drive given as parameter");
  EXPECT_EQ(screen.Foreground(20, 10), kDefaultColor);
  EXPECT_TRUE(screen.Blinks(20, 10));
  EXPECT_EQ(host.output.find("\x1b[0;5;"), std::string::npos);
  EXPECT_EQ(host.output.find(";3"), std::string::npos);
}

// Not a terminal: no escape sequence at all, the rows that hold text as plain lines at the end.
TEST(ConsoleOutput, PlainLinesWhenNotATerminal) {
  struct {
    const char* tail;
    std::string output;
  } cases[] = {
      {"a:", std::string(19, ' ') + "Invalid drive given as parameter\n"},
      {"", "         You were in MURVEX for  0 hours,  0 minutes,  0 seconds.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    ScriptedHost host = ExampleHost();
    host.output_is_terminal = false;
    ASSERT_EQ(RunMurvex(host, c.tail).exit_code, 0);
    EXPECT_EQ(host.output, c.output);
  }
}

}  // namespace
}  // namespace murvex::testing
