// The chart on the terminal itself: the 80 x 25 grid on the alternate screen, placed in the
// terminal, and only the cells that changed sent again, checked through a real terminal emulator.
#include "platform/views/terminal_grid/terminal_grid_view.h"
#include "platform/graph/current_surface.h"
#include "platform/screen/screen_changes.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/characters/cp437.h"
#include "platform/characters/utf8.h"
#include "platform/graph/graph.h"
#include "platform/graph/graph_fixture.h"
#include "platform/terminal_codes/terminal_sequences.h"
#include "support/program_run.h"
#include "support/surface_picture.h"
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
    EXPECT_EQ(PlaceGrid(c.columns, c.rows, {}, c.drawn_rows), c.expected)
        << c.columns << " x " << c.rows << ", " << c.drawn_rows << " drawn";
  }
}

// The hint keeps the terminal's size in it whatever the width: wrapped, then shortened.
TEST(SmallTerminalHint, SaysWhatIsNeededAndWhatTheTerminalHas) {
  struct Case {
    int columns, rows, needed_rows;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {60, 20, 25, {"The chart needs 80 x 25 cells; this terminal has 60 x 20."}},
      {80, 22, 23, {"The chart needs 80 x 23 cells; this terminal has 80 x 22."}},
      {49, 15, 23, {"The chart needs 80 x 23 cells; this terminal has", "49 x 15."}},
      {30, 6, 23, {"The chart needs 80 x 23 cells;", "this terminal has 30 x 6."}},
      {30, 3, 23, {"Needs 80 x 23; has 30 x 3."}},
      {12, 5, 25, {"12 x 5 <"}},
      {12, 2, 25, {"12 x 2 <"}},
      {0, 0, 25, {}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines =
        SmallTerminalHint(c.columns, c.rows, kTextModeColumns, c.needed_rows);
    EXPECT_EQ(lines, c.expected) << c.columns << " x " << c.rows;
    for (const std::string& line : lines) {
      EXPECT_LE(static_cast<int>(line.size()), c.columns) << line;
    }
  }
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
  // Opens and shows `other`, a view of a profile that the test set up itself.
  void Show(TerminalGridView&& other) {
    std::string why;
    ASSERT_TRUE(other.Open(why)) << why;
    std::string keys;
    other.Refresh(CurrentSurface(), changes.Take(CurrentSurface()), keys);
  }
  // A little of the chart: its background and the date line.
  static void DrawDateLine() {
    SetBkColor(White);
    SetColor(Blue);
    OutTextXY(20, 260, "Current Date");
  }

  TerminalGridView view{host, host.Profile()};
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
    TerminalGridView refusing(other, other.Profile());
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
  Bar(84, 258, 91, 268);  // the 'D' of "Date"
  SetColor(Blue);
  OutTextXY(20, 260, "Current Gate");
  Show();
  const std::string tick = host.output.substr(first);
  EXPECT_EQ(RowsAddressed(tick), std::vector<int>{19}) << ::testing::PrintToString(tick);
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

// The chart fills the terminal at 4:3 in the cell's shape: as the window-size call says it, else
// as the terminal answered its cell size, else its text area divided by the cells (VTE answers
// only that), else a cell twice as tall as wide.
TEST_F(TerminalGridViewTest, FillsTheTerminalInTheCellsShape) {
  struct Case {
    const char* name;
    int width_px, height_px;              // the terminal's, from the window-size call; 0: not said
    int answered_width, answered_height;  // CSI 16 t; 0: not answered
    int text_area_width, text_area_height;  // CSI 14 t; 0: not answered
    int grid_columns;                       // centred in 160 columns
  };
  const Case cases[] = {
      {"nothing said", 0, 0, 0, 0, 0, 0, 160},
      {"square cells from the window-size call", 160 * 12, 70 * 12, 0, 0, 0, 0, 92},
      {"square cells as answered", 0, 0, 12, 12, 0, 0, 92},
      {"the window-size call before the answer", 160 * 10, 70 * 20, 12, 12, 0, 0, 160},
      {"square cells from the text area", 0, 0, 0, 0, 160 * 12, 70 * 12, 92},
      {"the cell size before the text area", 0, 0, 10, 20, 160 * 12, 70 * 12, 160},
  };
  for (const Case& c : cases) {
    ScriptedHost other;
    other.environment = {{"TERM", "xterm"}};
    other.terminal_columns = 160;
    other.terminal_rows = 70;
    other.terminal_width_px = c.width_px;
    other.terminal_height_px = c.height_px;
    TerminalProfile profile = other.Profile();
    if (c.answered_width > 0) profile.cell_reply = PixelSize{c.answered_width, c.answered_height};
    if (c.text_area_width > 0)
      profile.text_area_reply = PixelSize{c.text_area_width, c.text_area_height};
    TerminalGridView shaped(other, profile);
    DrawDateLine();
    std::string why;
    ASSERT_TRUE(shaped.Open(why)) << why;
    std::string keys;
    ScreenChanges own_changes;
    shaped.Refresh(CurrentSurface(), own_changes.Take(CurrentSurface()), keys);
    VtermScreen screen(160, 70);
    screen.Feed(other.output);
    const int first = 1 + (160 - c.grid_columns) / 2;
    // Row 35 is within every grid, however tall.
    EXPECT_EQ(screen.Background(first, 35), White) << c.name;
    EXPECT_EQ(screen.Background(first + c.grid_columns - 1, 35), White) << c.name;
    if (first > 1) {
      EXPECT_EQ(screen.Background(first - 1, 35), kDefaultColor) << c.name;
      EXPECT_EQ(screen.Background(first + c.grid_columns, 35), kDefaultColor) << c.name;
    }
  }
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
  Show(TerminalGridView(host, host.Profile()));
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
  Show(TerminalGridView(host, host.Profile()));
  const VtermScreen screen = Terminal();
  EXPECT_EQ(screen.Text(4, 19, 12), "Current Date");
  EXPECT_EQ(screen.CellText(21, 3), "▀");
  EXPECT_EQ(screen.CellText(21, 4), "▄");
  EXPECT_EQ(screen.CellText(23, 3), "█");
  EXPECT_EQ(screen.CellText(22, 3), " ");
  EXPECT_EQ(std::regex_search(host.output, std::regex("\x1b\\[[0-9;]*[34][0-9]m")), false)
      << "no colour at all";
}

// The Linux console shows no bright colour behind a character and only the PC's characters: the
// chart's white background comes as white characters, and every character is one its font holds.
TEST(TerminalGridOnTheConsole, ShowsWhiteAsWhiteWithThePcCharactersOnly) {
  std::set<std::string> pc_characters;
  for (int code = 0; code < 256; ++code) {
    std::string character;
    AppendUtf8(character, Cp437ToUnicode(static_cast<uint8_t>(code)));
    pc_characters.insert(character);
  }
  const std::regex bright_background("\x1b\\[([0-9;]*;)?10[0-7][;m]");
  for (const char* tail : {"", "/m"}) {
    for (auto [columns, rows] : {std::pair{80, 25}, std::pair{160, 50}}) {
      ScriptedHost chart_host = ExampleHost();
      chart_host.clock_readings = {At(10, 15, 40), At(10, 15, 40), At(10, 15, 41)};
      chart_host.keys = {{.after_reads = 2, .bytes = "x"}};
      const Surface surface = ChartScreen(chart_host, tail);
      ScriptedHost host;
      host.environment = {{"TERM", "linux"}};
      host.terminal_columns = columns;
      host.terminal_rows = rows;
      TerminalGridView view(host, host.Profile());
      std::string why;
      ASSERT_TRUE(view.Open(why)) << why;
      ScreenChanges changes;
      std::string keys;
      view.Refresh(surface, changes.Take(surface), keys);
      EXPECT_FALSE(std::regex_search(host.output, bright_background))
          << "a bright background asked of the console";
      VtermScreen screen(columns, rows);
      screen.Feed(host.output);
      for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
          EXPECT_EQ(pc_characters.count(screen.CellText(column, row)), 1U)
              << "\"" << screen.CellText(column, row) << "\" at " << column << ", " << row;
        }
      }
      const GridGeometry geometry = ChartGeometry(columns, rows);
      const int first_column = 1 + (columns - geometry.columns) / 2;
      if (tail[0] == '\0') {
        // The top left corner of the chart: its white background.
        EXPECT_EQ(screen.CellText(first_column, 1), "█") << columns << " x " << rows;
        EXPECT_EQ(screen.Foreground(first_column, 1), White) << columns << " x " << rows;
      }
    }
  }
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
  TerminalGridView view(host, host.Profile());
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

// What the whole program sends at each size and colour depth: the first screen, and each tick of
// the clock after it (one digit, or a few at the change of a minute, in place).
TEST(TerminalGridRun, TheFirstScreenAndEachTickStayWithinTheirBytes) {
  struct Case {
    int columns, rows;
    const char* term;
    const char* colorterm;
    size_t most_first, most_tick;
    const char* version = "";  // the terminal's name, when it gives one: kitty draws sextants
  };
  const Case cases[] = {
      {80, 24, "xterm", "", 8 * 1024, 32},
      {160, 50, "xterm-256color", "", 32 * 1024, 32},
      {240, 70, "xterm-256color", "truecolor", 64 * 1024, 32},
      {240, 70, "linux", "", 64 * 1024, 32},
      {80, 24, "xterm", "", 8 * 1024, 32, "kitty(0.26.5)"},
      {240, 70, "xterm-kitty", "truecolor", 64 * 1024, 32, "kitty(0.26.5)"},
  };
  for (const Case& c : cases) {
    WriteRecordingHost host;
    host.environment = {{"TERM", c.term}, {"COLORTERM", c.colorterm}};
    host.terminal_columns = c.columns;
    host.terminal_rows = c.rows;
    host.disks[0] = Drive(1457664, 1213952);
    host.clock_readings = {At(10, 15, 40), At(10, 15, 40)};
    for (int second : {40, 41, 42, 59}) {
      for (int i = 0; i < 3; ++i) host.clock_readings.push_back(At(10, 15, second));
    }
    host.clock_readings.push_back(At(10, 16, 0));
    host.keys = {{.after_reads = 24, .bytes = "x"}};
    TerminalGridView view(host, *c.version != '\0'
                                    ? NamedProfile(host.Profile(), std::string(c.version))
                                    : host.Profile());
    ASSERT_EQ(RunMurvex(host, "", &view).exit_code, 0);
    size_t open = 0;
    while (open < host.writes.size() && host.writes[open] != "\x1b[?1049h\x1b[?25l") ++open;
    size_t close = open;
    while (close < host.writes.size() &&
           host.writes[close].find("\x1b[?1049l") == std::string::npos) {
      ++close;
    }
    // The chart, then the clock's first drawing: the first screen; each write after it a tick.
    ASSERT_LT(open + 3, close) << c.columns << " x " << c.rows;
    const std::string first = host.writes[open + 1] + host.writes[open + 2];
    EXPECT_LE(first.size(), c.most_first) << c.columns << " x " << c.rows << " " << c.term;
    for (size_t tick = open + 3; tick < close; ++tick) {
      EXPECT_LE(host.writes[tick].size(), c.most_tick)
          << c.columns << " x " << c.rows << " " << c.term << ": "
          << ::testing::PrintToString(host.writes[tick]);
    }
    std::cout << c.columns << " x " << c.rows << " " << c.term << " " << c.colorterm << " "
              << c.version << ": first screen " << first.size() << " bytes, ticks";
    for (size_t tick = open + 3; tick < close; ++tick) std::cout << " " << host.writes[tick].size();
    std::cout << "\n";
  }
}

}  // namespace
}  // namespace murvex::testing
