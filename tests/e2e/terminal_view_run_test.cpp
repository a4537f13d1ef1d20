// The chart on the terminal itself, run in a real pseudo-terminal and read through a terminal
// emulator: its texts in their cells and colours, the ticking clock and the bytes it costs, the
// screen handed back, and terminals of other sizes.
#include <gtest/gtest.h>

#include <ctime>
#include <regex>

#include "support/pty_process.h"
#include "support/terminal_bytes.h"

namespace murvex::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr seconds kPatience{10};
constexpr int kBlue = 1;
constexpr int kWhite = 15;

PtyOptions OnTheTerminal(int columns = 80, int rows = 25) {
  PtyOptions options;
  options.arguments = {"--display=terminal"};
  options.environment["TERM"] = "xterm";  // the 16 colours, which the emulator names
  options.columns = columns;
  options.rows = rows;
  return options;
}

// The chart is all there once the wait loop has drawn the clock line.
bool ClockShown(PtyProcess& run, int column, int row) {
  return run.WaitUntil(
      [&](const VtermScreen& screen) {
        return screen.AlternateScreen() &&
               std::regex_match(screen.Text(column, row, 27),
                                std::regex("Current Time:   [0-9:]{7,8} [ap]m *"));
      },
      kPatience);
}

std::string DateLineOf(std::time_t when) {
  static const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                "Thursday", "Friday", "Saturday"};
  static const char* kMonths[] = {"January",   "February", "March",    "April",
                                  "May",       "June",     "July",     "August",
                                  "September", "October",  "November", "December"};
  std::tm local{};
  localtime_r(&when, &local);
  return std::string("Current Date: ") + kDays[local.tm_wday] + ", " + kMonths[local.tm_mon] + " " +
         std::to_string(local.tm_mday) + ", " + std::to_string(1900 + local.tm_year);
}

// The column where `text` begins on `row`; 0 when it is not there.
int ColumnOf(const VtermScreen& screen, int row, const std::string& text) {
  for (int column = 1; column <= screen.Columns(); ++column) {
    if (screen.Text(column, row, static_cast<int>(text.size())) == text) return column;
  }
  return 0;
}

TEST(TerminalViewRun, LabelsDateAndClockStandAsTextInTheirCellsAndColours) {
  const std::time_t started = std::time(nullptr);
  PtyOptions options = OnTheTerminal();
  // Not asked, the terminal gets the 16 colours TERM names, which the emulator names back.
  options.arguments.push_back("--terminal-graphics=blocks");
  PtyProcess run(options);
  ASSERT_EQ(run.StartError(), "");
  ASSERT_TRUE(ClockShown(run, 4, 20)) << run.Screen().Dump();
  const VtermScreen& screen = run.Screen();
  EXPECT_EQ(screen.Text(5, 18, 21), "Total Disk Space is: ") << screen.Dump();
  EXPECT_TRUE(std::regex_match(screen.Text(26, 18, 20), std::regex("[0-9]+ bytes *")))
      << screen.Dump();
  const std::string date = screen.Text(4, 19, 45);
  EXPECT_TRUE(date.starts_with(DateLineOf(started)) ||
              date.starts_with(DateLineOf(std::time(nullptr))))
      << date;
  EXPECT_TRUE(std::regex_match(screen.Text(23, 3, 10), std::regex("Free [0-9]+% *")))
      << screen.Dump();
  EXPECT_TRUE(std::regex_match(screen.Text(23, 14, 10), std::regex("Used [0-9]+% *")))
      << screen.Dump();
  // The legend stands right of its swatches (further left for long byte counts).
  const int legend = ColumnOf(screen, 21, "Used Space: ");
  EXPECT_GT(legend, 50) << screen.Dump();
  EXPECT_EQ(ColumnOf(screen, 22, "Free Space: "), legend) << screen.Dump();
  // Blue on the standard scheme's white, as the chart draws them.
  for (auto [column, row] : {std::pair{5, 18}, {4, 19}, {4, 20}, {23, 3}, {legend, 21}}) {
    EXPECT_EQ(screen.Foreground(column, row), kBlue) << column << ", " << row;
    EXPECT_EQ(screen.Background(column, row), kWhite) << column << ", " << row;
  }
  EXPECT_FALSE(screen.CursorVisible());
  run.Send("x");
  ASSERT_TRUE(run.WaitForExit(kPatience).has_value());
}

// Each second only the clock's own cells are sent again: a few dozen bytes, on its row alone.
TEST(TerminalViewRun, TheClockChangesEachSecondAndNothingElseIsSent) {
  PtyProcess run(OnTheTerminal());
  ASSERT_TRUE(ClockShown(run, 4, 20)) << run.Screen().Dump();
  const std::string rest_before = run.Screen().Dump();
  std::string clock = run.Screen().Text(20, 20, 11);
  size_t sent = run.Output().size();
  const size_t start = sent;
  std::vector<size_t> tick_bytes;
  // Three changes of the clock, however slowly a loaded machine lets them come: how many bytes
  // each sends is the subject, not when it comes.
  const auto deadline = std::chrono::steady_clock::now() + 3 * kPatience;
  while (std::chrono::steady_clock::now() < deadline && tick_bytes.size() < 3) {
    run.Pump(milliseconds(10));
    const std::string now = run.Screen().Text(20, 20, 11);
    if (now != clock) {
      tick_bytes.push_back(run.Output().size() - sent);
      sent = run.Output().size();
      clock = now;
    }
  }
  ASSERT_GE(tick_bytes.size(), 3U) << "the clock stopped";
  for (size_t bytes : tick_bytes) EXPECT_LE(bytes, 48U) << "a tick sends a few dozen bytes";
  const std::string ticks = run.Output().substr(start);
  for (int row : RowsAddressed(ticks)) EXPECT_EQ(row, 20) << "only the clock's row is sent";

  // Everything but the clock line stands as before.
  std::string rest_after = run.Screen().Dump();
  auto without_clock = [](std::string dump) {
    return std::regex_replace(dump, std::regex("20\\|[^\n]*\n"), "");
  };
  EXPECT_EQ(without_clock(rest_after), without_clock(rest_before));
  run.Send("x");
  ASSERT_TRUE(run.WaitForExit(kPatience).has_value());
}

TEST(TerminalViewRun, AfterTheKeyTheNormalScreenAndTheCursorComeBackWithTheReport) {
  PtyProcess run(OnTheTerminal());
  ASSERT_TRUE(ClockShown(run, 4, 20)) << run.Screen().Dump();
  EXPECT_FALSE(run.Screen().CursorVisible());
  run.Send("x");
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0})) << Describe(*status);
  EXPECT_FALSE(run.Screen().AlternateScreen());
  EXPECT_TRUE(run.Screen().CursorVisible());
  EXPECT_EQ(run.Screen().Text(10, 11, 22), "You were in MURVEX for") << run.Screen().Dump();
}

// In the C locale (ASCII) nothing beyond ASCII is sent: the chart's shapes are whole cells, a
// blank in each cell's colour, and the monochrome scheme's patterns ASCII drawings.
TEST(TerminalViewRun, InTheCLocaleOnlyAsciiIsSentAndTheCellsAreWhole) {
  for (const char* scheme : {"", "/m"}) {
    SCOPED_TRACE(*scheme == '\0' ? "standard scheme" : scheme);
    PtyOptions options = OnTheTerminal();
    options.environment["LANG"] = "C";
    if (*scheme != '\0') options.arguments.emplace_back(scheme);
    PtyProcess run(options);
    ASSERT_TRUE(ClockShown(run, 4, 20)) << run.Screen().Dump();
    for (const char byte : run.Output()) {
      ASSERT_LT(static_cast<unsigned char>(byte), 0x80) << run.Screen().Dump();
    }
    const VtermScreen& screen = run.Screen();
    int coloured_blanks = 0;
    std::string drawings;
    for (int row = 1; row <= 17; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const std::string text = screen.CellText(column, row);
        if (text == " " && screen.Background(column, row) != screen.Background(1, 1)) {
          ++coloured_blanks;
        }
        if (text.size() == 1 && std::string_view("=/\\X:").find(text[0]) != std::string::npos) {
          drawings += text;
        }
      }
    }
    if (*scheme == '\0') {
      EXPECT_GT(coloured_blanks, 200) << "the bars and the cylinder\n" << screen.Dump();
    } else {
      EXPECT_GT(drawings.size(), 100U) << "the patterns' areas\n" << screen.Dump();
    }
    run.Send("x");
    ASSERT_TRUE(run.WaitForExit(kPatience).has_value());
    EXPECT_EQ(run.Screen().Text(10, 11, 22), "You were in MURVEX for") << run.Screen().Dump();
  }
}

// A terminal whose name promises only 16 colours but that keeps a 24-bit colour when asked (as
// this emulator does) gets the exact colours.
TEST(TerminalViewRun, ATerminalThatKeeps24BitColourWhenAskedGetsIt) {
  PtyProcess run(OnTheTerminal());
  ASSERT_TRUE(ClockShown(run, 4, 20)) << run.Screen().Dump();
  EXPECT_NE(run.Output().find("\x1b[48;2;255;255;255m"), std::string::npos)
      << "the white background in 24-bit colour";
  EXPECT_EQ(run.Screen().Foreground(5, 18), kOtherColor) << "blue as 0, 0, 170, no palette entry";
  run.Send("x");
  ASSERT_TRUE(run.WaitForExit(kPatience).has_value());
}

// Too few rows for a chart of 80 columns at 4:3: the text-mode grid, in the middle.
TEST(TerminalViewRun, StandsCentredInALargerTerminal) {
  PtyProcess run(OnTheTerminal(100, 30));
  ASSERT_TRUE(ClockShown(run, 14, 22)) << run.Screen().Dump();
  EXPECT_EQ(run.Screen().Text(15, 20, 21), "Total Disk Space is: ") << run.Screen().Dump();
  run.Send("x");
  ASSERT_TRUE(run.WaitForExit(kPatience).has_value());
}

// The terminal window grows while the chart waits: the chart is drawn again, filling the new
// size at 4:3 (98 x 37 cells in 100 x 38), each text at its place scaled.
TEST(TerminalViewRun, AResizeDrawsTheChartAgainInItsNewPlace) {
  PtyProcess run(OnTheTerminal());
  ASSERT_TRUE(ClockShown(run, 4, 20)) << run.Screen().Dump();
  run.Resize(100, 38);
  // Column 2 is the grid's first; "Total" at (30, 245), centre (34, 249): column 5 of the grid,
  // row 26; the date at (20, 260): column 3, row 28; the clock at (20, 275): row 29.
  ASSERT_TRUE(run.WaitUntil(
      [](const VtermScreen& screen) {
        return screen.Text(7, 27, 21) == "Total Disk Space is: " &&
               screen.Text(5, 29, 14) == "Current Date: ";
      },
      kPatience))
      << run.Screen().Dump();
  EXPECT_TRUE(ClockShown(run, 5, 30)) << run.Screen().Dump();
  run.Send("x");
  ASSERT_TRUE(run.WaitForExit(kPatience).has_value());
}

TEST(TerminalViewRun, ASmallerTerminalShowsThePartThatFitsAndAHint) {
  PtyProcess run(OnTheTerminal(60, 20));
  ASSERT_TRUE(
      run.WaitForText("The chart needs 80 x 23 cells; this terminal has 60 x 20.", kPatience))
      << run.Screen().Dump();
  ASSERT_TRUE(run.WaitUntil(
      [](const VtermScreen& screen) { return screen.Text(4, 19, 14) == "Current Date: "; },
      kPatience))
      << run.Screen().Dump();
  EXPECT_EQ(run.Screen().Text(5, 18, 21), "Total Disk Space is: ");
  EXPECT_EQ(run.Screen().RowText(20), "The chart needs 80 x 23 cells; this terminal has 60 x 20.");
  run.Send("x");
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0}));
}

// The rows of a terminal showing the chart, the clock's row left out (it goes on ticking).
std::vector<std::string> RowsBesidesTheClock(const VtermScreen& screen, int rows) {
  std::vector<std::string> texts;
  for (int row = 1; row <= rows; ++row) {
    if (row != 20) texts.push_back(std::to_string(row) + "|" + screen.RowText(row));
  }
  return texts;
}

// The chart's last two rows hold only its background: the common 80 x 24, and 80 x 23, show
// everything an 80 x 25 terminal does, without the hint; one row fewer cuts the legend. The same
// run is then made 80 x 25, so that both pictures show the same figures of the disk.
struct ShortTerminalCase {
  const char* name;
  int rows;
  const char* hint;  // empty: none
};

class ShortTerminal : public ::testing::TestWithParam<ShortTerminalCase> {};

TEST_P(ShortTerminal, ShowsTheWholeChartOrSaysWhatIsMissing) {
  const ShortTerminalCase& c = GetParam();
  PtyProcess run(OnTheTerminal(80, c.rows));
  ASSERT_TRUE(ClockShown(run, 4, 20)) << run.Screen().Dump();
  const bool hint = c.hint[0] != '\0';
  const int chart_rows = hint ? c.rows - 1 : c.rows;
  const std::vector<std::string> shown = RowsBesidesTheClock(run.Screen(), chart_rows);
  if (hint) {
    EXPECT_EQ(run.Screen().RowText(c.rows), c.hint) << run.Screen().Dump();
  } else {
    EXPECT_FALSE(run.Screen().Contains("The chart needs")) << run.Screen().Dump();
    for (int column : {1, 40, 80}) {
      EXPECT_EQ(run.Screen().Background(column, c.rows), kWhite) << "the chart fills the last line";
    }
  }

  run.Resize(80, 25);
  ASSERT_TRUE(ClockShown(run, 4, 20)) << run.Screen().Dump();
  ASSERT_TRUE(run.WaitUntil(
      [&](const VtermScreen& screen) { return RowsBesidesTheClock(screen, chart_rows) == shown; },
      kPatience))
      << "80 x 25 shows more in the rows that fit:\n"
      << run.Screen().Dump();
  // What the short terminal left out is background alone.
  for (int row = chart_rows + 1; row <= 25 && !hint; ++row) {
    EXPECT_EQ(run.Screen().RowText(row), "") << run.Screen().Dump();
    for (int column : {1, 40, 80}) {
      EXPECT_EQ(run.Screen().Background(column, row), kWhite) << column << ", " << row;
    }
  }
  run.Send("x");
  ASSERT_TRUE(run.WaitForExit(kPatience).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ShortTerminal,
    ::testing::Values(
        ShortTerminalCase{"rows_24", 24, ""}, ShortTerminalCase{"rows_23", 23, ""},
        ShortTerminalCase{"rows_22", 22,
                          "The chart needs 80 x 23 cells; this terminal has 80 x 22."},
        ShortTerminalCase{"rows_21", 21,
                          "The chart needs 80 x 23 cells; this terminal has 80 x 21."}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace murvex::testing
