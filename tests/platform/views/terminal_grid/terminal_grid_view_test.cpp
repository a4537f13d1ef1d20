// The chart on the terminal itself: the 80 x 25 grid on the alternate screen, placed in the
// terminal, and only the cells that changed sent again, checked through a real terminal emulator.
#include "platform/views/terminal_grid/terminal_grid_view.h"
#include "platform/graph/current_surface.h"
#include "platform/screen/screen_changes.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/graph/graph.h"
#include "platform/graph/graph_fixture.h"
#include "platform/terminal_codes/terminal_sequences.h"
#include "support/program_run.h"
#include "support/terminal_bytes.h"
#include "support/vterm_screen.h"

namespace murvex::testing {
namespace {

TEST(PlaceGrid, CentresInALargerTerminalAndCutsInASmallerOne) {
  struct Case {
    int columns, rows;
    GridPlacement expected;
  };
  const Case cases[] = {
      {80, 25, {80, 25, 1, 1, 80, 25, false}}, {100, 30, {100, 30, 11, 3, 80, 25, false}},
      {81, 26, {81, 26, 1, 1, 80, 25, false}}, {60, 20, {60, 20, 1, 1, 60, 19, true}},
      {80, 24, {80, 24, 1, 1, 80, 23, true}},  {120, 10, {120, 10, 21, 1, 80, 9, true}},
      {70, 40, {70, 40, 1, 1, 70, 25, true}},  {10, 1, {10, 1, 1, 1, 10, 0, true}},
      {0, 0, {80, 25, 1, 1, 80, 25, false}},  // size unknown
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceGrid(c.columns, c.rows), c.expected) << c.columns << " x " << c.rows;
  }
}

// Rows below the last one drawn may be cut: the chart leaves its last two to the background.
TEST(PlaceGrid, LeavesOutOnlyRowsBelowTheDrawing) {
  struct Case {
    int columns, rows, drawn_rows;
    GridPlacement expected;
  };
  const Case cases[] = {
      {80, 24, 23, {80, 24, 1, 1, 80, 24, false, 23}},
      {80, 23, 23, {80, 23, 1, 1, 80, 23, false, 23}},
      {80, 22, 23, {80, 22, 1, 1, 80, 21, true, 23}},
      {80, 25, 23, {80, 25, 1, 1, 80, 25, false, 23}},
      {100, 24, 23, {100, 24, 11, 1, 80, 24, false, 23}},
      {100, 40, 23, {100, 40, 11, 8, 80, 25, false, 23}},
      {79, 24, 23, {79, 24, 1, 1, 79, 23, true, 23}},
      {80, 1, 0, {80, 1, 1, 1, 80, 1, false, 1}},  // a blank screen: nothing to cut
      {80, 24, 99, {80, 24, 1, 1, 80, 23, true, 25}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceGrid(c.columns, c.rows, c.drawn_rows), c.expected)
        << c.columns << " x " << c.rows << ", " << c.drawn_rows << " drawn";
  }
}

TEST(SmallTerminalHint, SaysWhatIsNeededAndFitsTheWidth) {
  EXPECT_EQ(SmallTerminalHint(60, 20), "The chart needs 80 x 25 cells; this terminal has 60 x 20.");
  EXPECT_EQ(SmallTerminalHint(80, 22, 23),
            "The chart needs 80 x 23 cells; this terminal has 80 x 22.");
  EXPECT_EQ(SmallTerminalHint(12, 5), "The chart ne");
}

class TerminalGridViewTest : public GraphTest {
 protected:
  void SetUp() override {
    GraphTest::SetUp();
    host.environment = {{"TERM", "xterm"}};  // the 16 colours, which the emulator names
  }
  // The terminal after everything sent so far.
  VtermScreen Terminal() const {
    VtermScreen screen(host.terminal_columns, host.terminal_rows);
    screen.Feed(host.output);
    return screen;
  }
  void Show() {
    std::string keys;
    view.Refresh(CurrentSurface(), changes.Take(CurrentSurface()), keys);
    EXPECT_EQ(keys, "") << "keys typed on the terminal reach the program through its input";
  }
  // A little of the chart: its background and the date line.
  static void DrawDateLine() {
    SetBkColor(White);
    SetColor(Blue);
    OutTextXY(20, 260, "Current Date");
  }

  TerminalGridView view{host};
  ScreenChanges changes;  // as the event pump keeps it
};

TEST_F(TerminalGridViewTest, TakesTheAlternateScreenAndHandsItBack) {
  std::string why;
  ASSERT_TRUE(view.Open(why)) << why;
  EXPECT_TRUE(Terminal().AlternateScreen());
  EXPECT_FALSE(Terminal().CursorVisible());
  // Written by the host on every way out, a signal too.
  EXPECT_EQ(host.terminal_restore, "\x1b[0m\x1b[?1049l\x1b[?25h");
  view.Close();
  EXPECT_FALSE(Terminal().AlternateScreen());
  EXPECT_TRUE(Terminal().CursorVisible());
  EXPECT_EQ(host.terminal_restore, "");
  const size_t sent = host.output.size();
  view.Close();
  Show();
  EXPECT_EQ(host.output.size(), sent) << "a closed view sends nothing";
}

TEST_F(TerminalGridViewTest, RefusesOutputThatCannotShowIt) {
  struct Case {
    bool output_is_terminal;
    const char* term;
    const char* why;
  };
  const Case cases[] = {
      {false, "xterm", "cannot show the chart on the terminal: standard output is not a terminal"},
      {true, "dumb",
       "cannot show the chart on the terminal: the terminal (TERM=dumb) cannot "
       "place characters"},
  };
  for (const Case& c : cases) {
    ScriptedHost other;
    other.output_is_terminal = c.output_is_terminal;
    other.environment = {{"TERM", c.term}};
    TerminalGridView refusing(other);
    EXPECT_FALSE(refusing.CanShowGraphics());
    std::string why;
    EXPECT_FALSE(refusing.Open(why));
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(other.output, "");
    EXPECT_EQ(other.terminal_restore, "");
  }
  EXPECT_TRUE(view.CanShowGraphics());
}

// The graphics library asks the view whether a screen can be shown.
TEST_F(TerminalGridViewTest, DetectGraphFindsAVgaWhereTheTerminalCanShowTheChart) {
  CurrentRuntime().view = &view;
  int16_t driver = 0;
  int16_t mode = 0;
  DetectGraph(driver, mode);
  EXPECT_EQ(driver, VGA);
  EXPECT_EQ(mode, VGAMed);
  host.output_is_terminal = false;
  DetectGraph(driver, mode);
  EXPECT_EQ(driver, grNotDetected);
}

TEST_F(TerminalGridViewTest, ShowsTextInItsCellsAndColoursAndBlocksElsewhere) {
  DrawDateLine();
  SetFillStyle(SolidFill, Red);
  Bar(160, 28, 167, 34);  // the upper half of the cell in column 21, row 3
  std::string why;
  ASSERT_TRUE(view.Open(why));
  Show();
  const VtermScreen screen = Terminal();
  EXPECT_EQ(screen.Text(4, 19, 12), "Current Date") << screen.Dump();
  for (int column : {4, 11, 15}) {
    EXPECT_EQ(screen.Foreground(column, 19), Blue) << "column " << column;
    EXPECT_EQ(screen.Background(column, 19), White) << "column " << column;
  }
  EXPECT_EQ(screen.CellText(21, 3), "▀");
  EXPECT_EQ(screen.Foreground(21, 3), Red);
  EXPECT_EQ(screen.Background(21, 3), White);
  EXPECT_EQ(screen.CellText(1, 1), " ");
  EXPECT_EQ(screen.Background(1, 1), White);
  EXPECT_EQ(screen.Background(80, 25), White);
}

// What the clock does each second: erase a digit and draw the line again.
TEST_F(TerminalGridViewTest, SendsOnlyTheCellsThatChanged) {
  DrawDateLine();
  std::string why;
  ASSERT_TRUE(view.Open(why));
  Show();
  const size_t first = host.output.size();
  Show();
  EXPECT_EQ(host.output.size(), first) << "nothing changed, nothing sent";

  SetColor(White);
  SetFillStyle(SolidFill, White);
  Bar(108, 258, 115, 268);  // the 'D' of "Date"
  SetColor(Blue);
  OutTextXY(20, 260, "Current Gate");
  Show();
  const std::string tick = host.output.substr(first);
  EXPECT_EQ(RowsAddressed(tick), std::vector<int>{19});
  EXPECT_LE(tick.size(), 20U) << tick;
  const VtermScreen screen = Terminal();
  EXPECT_EQ(screen.Text(4, 19, 12), "Current Gate") << screen.Dump();
  EXPECT_EQ(screen.Foreground(12, 19), Blue);
}

TEST_F(TerminalGridViewTest, StandsCentredInALargerTerminal) {
  host.terminal_columns = 100;
  host.terminal_rows = 30;
  DrawDateLine();
  std::string why;
  ASSERT_TRUE(view.Open(why));
  Show();
  const VtermScreen screen = Terminal();
  EXPECT_EQ(screen.Text(14, 21, 12), "Current Date") << screen.Dump();
  EXPECT_EQ(screen.Background(11, 3), White) << "the grid's first cell";
  EXPECT_EQ(screen.Background(90, 27), White) << "the grid's last cell";
  EXPECT_EQ(screen.Background(10, 3), kDefaultColor) << "left of the grid";
  EXPECT_EQ(screen.Background(91, 27), kDefaultColor) << "right of the grid";
  EXPECT_EQ(screen.Background(50, 2), kDefaultColor) << "above the grid";
  EXPECT_EQ(screen.Background(50, 28), kDefaultColor) << "below the grid";
}

TEST_F(TerminalGridViewTest, ASmallerTerminalGetsThePartThatFitsAndAHint) {
  host.terminal_columns = 60;
  host.terminal_rows = 20;
  DrawDateLine();
  SetColor(Blue);
  OutTextXY(20, 275, "Current Time");  // grid row 19: no room for it above the hint
  std::string why;
  ASSERT_TRUE(view.Open(why));
  Show();
  const VtermScreen screen = Terminal();
  EXPECT_EQ(screen.Text(4, 19, 12), "Current Date") << screen.Dump();
  // The time's row 20 is the lowest drawn: 21 rows would show it all.
  EXPECT_EQ(screen.RowText(20), "The chart needs 80 x 21 cells; this terminal has 60 x 20.")
      << screen.Dump();
  EXPECT_FALSE(screen.Contains("Current Time")) << screen.Dump();
  EXPECT_EQ(screen.Background(60, 1), White) << "the grid's column 60 is the terminal's last";
}

// Something drawn below what the terminal shows brings the hint; once it is gone, so is the hint.
TEST_F(TerminalGridViewTest, TheHintFollowsWhatIsDrawnBelowTheTerminal) {
  host.terminal_rows = 23;
  DrawDateLine();
  std::string why;
  ASSERT_TRUE(view.Open(why));
  Show();
  EXPECT_FALSE(Terminal().Contains("The chart needs")) << Terminal().Dump();
  EXPECT_EQ(Terminal().Background(40, 23), White) << "the grid's row 23 fills the last line";

  SetFillStyle(SolidFill, Red);
  Bar(300, 324, 340, 330);  // in grid row 23, the 24th
  Show();
  EXPECT_EQ(Terminal().RowText(23), "The chart needs 80 x 24 cells; this terminal has 80 x 23.")
      << Terminal().Dump();
  EXPECT_EQ(Terminal().Text(4, 19, 12), "Current Date") << "the rest is drawn again";

  SetFillStyle(SolidFill, Black);  // colour 0: the background
  Bar(300, 324, 340, 330);
  Show();
  EXPECT_FALSE(Terminal().Contains("The chart needs")) << Terminal().Dump();
  EXPECT_EQ(Terminal().Background(40, 23), White);
  EXPECT_EQ(Terminal().Text(4, 19, 12), "Current Date");
}

// A resize, or a return from a stop (which handed the screen back), draws it all again.
TEST_F(TerminalGridViewTest, ResizeRedrawsInTheNewPlace) {
  DrawDateLine();
  std::string why;
  ASSERT_TRUE(view.Open(why));
  Show();
  host.terminal_columns = 100;
  host.terminal_rows = 30;
  host.resized = true;
  const size_t before = host.output.size();
  Show();
  const std::string redraw = host.output.substr(before);
  EXPECT_EQ(redraw.rfind(seq::kEnterAlternateScreen, 0), 0U) << "the screen is taken again";
  const VtermScreen screen = Terminal();
  EXPECT_EQ(screen.Text(14, 21, 12), "Current Date") << screen.Dump();
  EXPECT_EQ(screen.Background(1, 1), kDefaultColor) << "the old place is cleared";
  EXPECT_FALSE(screen.CursorVisible());
}

TEST_F(TerminalGridViewTest, AnnouncedTrueColourGetsTheExactColours) {
  host.environment = {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}};
  DrawDateLine();
  std::string why;
  ASSERT_TRUE(view.Open(why));
  Show();
  // The background's white, then the text's blue on it, as the EGA palette gives them.
  EXPECT_NE(host.output.find("\x1b[48;2;255;255;255m "), std::string::npos);
  EXPECT_NE(host.output.find("\x1b[38;2;0;0;170mC"), std::string::npos);
}

// Without colour the grid shows what differs from the background as blocks, and the text.
TEST_F(TerminalGridViewTest, WithoutColourShowsShapesAndText) {
  host.color_allowed = false;
  DrawDateLine();
  SetFillStyle(SolidFill, Red);
  Bar(160, 28, 167, 34);  // upper half of column 21, row 3
  Bar(160, 49, 167, 55);  // lower half of column 21, row 4
  Bar(176, 28, 183, 41);  // all of column 23, row 3
  std::string why;
  ASSERT_TRUE(view.Open(why));
  Show();
  const VtermScreen screen = Terminal();
  EXPECT_EQ(screen.Text(4, 19, 12), "Current Date");
  EXPECT_EQ(screen.CellText(21, 3), "▀");
  EXPECT_EQ(screen.CellText(21, 4), "▄");
  EXPECT_EQ(screen.CellText(23, 3), "█");
  EXPECT_EQ(screen.CellText(22, 3), " ");
  EXPECT_EQ(std::regex_search(host.output, std::regex("\x1b\\[[0-9;]*[34][0-9]m")), false)
      << "no colour at all";
}

// A host that keeps each write apart: one write is what one key test sent.
class WriteRecordingHost : public ScriptedHost {
 public:
  std::vector<std::string> writes;
  void WriteOutput(std::string_view bytes) override {
    ScriptedHost::WriteOutput(bytes);
    writes.emplace_back(bytes);
  }
};

// The whole program on the terminal view: after the chart, each tick of the clock sends a few
// bytes for the clock's cells on row 20 and nothing else.
TEST(TerminalGridRun, EachClockTickSendsOnlyTheClockCells) {
  WriteRecordingHost host;
  host.environment = {{"TERM", "xterm-256color"}};
  host.disks[0] = Drive(1457664, 1213952);
  // Start, date, then three readings a second.
  host.clock_readings = {At(10, 15, 40), At(10, 15, 40)};
  for (int second : {40, 41, 42, 43, 59}) {
    for (int i = 0; i < 3; ++i) host.clock_readings.push_back(At(10, 15, second));
  }
  host.clock_readings.push_back(At(10, 16, 0));
  host.keys = {{.after_reads = 30, .bytes = "x"}};
  TerminalGridView view(host);
  const ProgramResult result = RunMurvex(host, "", &view);
  EXPECT_EQ(result.exit_code, 0);

  // The chart's part of the output: from taking the alternate screen to handing it back.
  size_t open = 0;
  while (open < host.writes.size() && host.writes[open] != "\x1b[?1049h\x1b[?25l") ++open;
  size_t close = open;
  while (close < host.writes.size() && host.writes[close].find("\x1b[?1049l") == std::string::npos)
    ++close;
  ASSERT_LT(close, host.writes.size());
  ASSERT_GE(close - open, 3U) << "the screen, the chart, then the ticks";
  std::vector<std::string> ticks(host.writes.begin() + static_cast<long>(open) + 2,
                                 host.writes.begin() + static_cast<long>(close));
  EXPECT_EQ(ticks.size(), 6U) << "the first drawing at 40, then 41, 42, 43, 59 and 10:16:00";
  for (const std::string& tick : ticks) {
    std::vector<int> rows = RowsAddressed(tick);
    EXPECT_FALSE(rows.empty());
    for (int row : rows) EXPECT_EQ(row, 20) << tick;
    EXPECT_LE(tick.size(), 48U) << "a tick sends a few dozen bytes, not the screen";
  }

  VtermScreen screen;
  std::string chart;
  for (size_t i = open; i < close; ++i) chart += host.writes[i];
  screen.Feed(chart);
  EXPECT_EQ(screen.RowText(20), "   Current Time:   10:16:00 am") << screen.Dump();
  EXPECT_EQ(screen.Text(4, 19, 40), "Current Date: Wednesday, October 7, 2026") << screen.Dump();
  EXPECT_EQ(screen.Text(5, 18, 34), "Total Disk Space is: 1457664 bytes") << screen.Dump();
}

}  // namespace
}  // namespace murvex::testing
