// The character cells that stand for the graphics screen on a terminal: characters where the chart
// wrote them, and half blocks whose colours keep thin outlines visible.
#include "platform/views/terminal_grid/grid_cells.h"
#include "platform/graph/current_surface.h"
#include "platform/screen/shown_colors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/color_scheme.h"
#include "platform/graph/graph.h"
#include "platform/graph/graph_fixture.h"
#include "support/program_run.h"
#include "support/surface_picture.h"

namespace murvex::testing {
namespace {

std::array<int, 16> Counts(std::initializer_list<std::pair<int, int>> color_counts) {
  std::array<int, 16> counts{};
  for (auto [color, count] : color_counts) counts[static_cast<size_t>(color)] = count;
  return counts;
}

struct HalfCase {
  const char* name;
  std::array<int, 16> counts;
  std::vector<int> line_colors;
  int expected;
};

TEST(HalfColor, PicksTheLineWhereOneCrossesTheHalf) {
  const HalfCase cases[] = {
      {"one colour", Counts({{3, 56}}), {1}, 3},
      {"a line over a fill", Counts({{3, 48}, {1, 8}}), {1}, 1},
      {"a line between the background and a fill", Counts({{15, 6}, {1, 9}, {5, 41}}), {1}, 1},
      {"a line's end too short to count", Counts({{3, 54}, {1, 2}}), {1}, 3},
      {"a line's end just long enough", Counts({{3, 53}, {1, kLinePixels}}), {1}, 1},
      {"two areas, no line: the larger", Counts({{15, 20}, {14, 36}}), {1}, 14},
      {"two lines: the one with more pixels", Counts({{15, 40}, {1, 4}, {9, 12}}), {1, 9}, 9},
      {"no pixels at all", Counts({}), {1}, -1},
  };
  for (const HalfCase& c : cases) {
    std::array<bool, 16> lines{};
    for (int color : c.line_colors) lines[static_cast<size_t>(color)] = true;
    EXPECT_EQ(HalfColor(c.counts, lines), c.expected) << c.name;
  }
}

// A pixel counts as drawn when it shows other than colour 0 does, whatever its colour number.
TEST(DrawnGridRows, EndWithTheLowestPixelThatIsNotBackground) {
  Surface blank;
  blank.palette[0] = 0x3F;  // white, as the standard scheme's background
  blank.palette[7] = 0x3F;  // another number that shows white
  blank.palette[1] = 0x01;
  struct Case {
    const char* name;
    std::vector<std::pair<int, uint8_t>> pixels;  // (y, colour number) at x = 320
    int expected;
  };
  const Case cases[] = {
      {"blank screen", {}, 0},
      {"colour 0 drawn at the bottom", {{349, 0}}, 0},
      {"a colour that shows the background", {{340, 7}}, 0},
      {"the top line", {{0, 1}}, 1},
      {"last line of row 22", {{321, 1}}, 23},
      {"first line of row 23", {{322, 1}}, 24},
      {"the bottom line", {{349, 1}, {10, 1}}, 25},
      {"above 15: the low four bits", {{200, 17}, {330, 23}}, 15},
  };
  for (const Case& c : cases) {
    Surface surface = blank;
    for (auto [y, color] : c.pixels)
      surface.pixels[static_cast<size_t>(y) * kScreenWidth + 320] = color;
    EXPECT_EQ(DrawnGridRows(surface), c.expected) << c.name;
  }
}

// The whole chart, clock and all, leaves the last two rows (y 322 to 349) to its background in
// every scheme and at every fill of the disk, so a terminal of 80 x 23 shows all of it.
TEST(DrawnGridRows, OfTheChartAreTwentyThree) {
  const struct {
    const char* name;
    const char* tail;
    uint64_t total, free;
  } cases[] = {
      {"example", "", 1457664, 1213952},    {"example, mono", "/m", 1457664, 1213952},
      {"empty", "", 1457664, 1457664},      {"full", "", 1457664, 0},
      {"full, mono", "/m", 1457664, 0},     {"three quarters", "", 3600000, 900000},
      {"large disk", "", 4000000000000, 1}, {"large disk, mono", "/m", 4000000000000, 1},
  };
  for (const auto& c : cases) {
    ScriptedHost host = ExampleHost();
    host.disks[0] = Drive(c.total, c.free);
    host.clock_readings = {At(10, 15, 40), At(10, 15, 40), At(10, 15, 41), At(10, 15, 42)};
    host.keys = {{.after_reads = 2, .bytes = "x"}};
    const Surface screen = ChartScreen(host, c.tail);
    const uint8_t ink = c.tail[0] == '\0' ? StandardScheme.DrawColor : MonoScheme.DrawColor;
    ASSERT_TRUE(TextAt(screen, 20, 275, ink).starts_with("Current Time:")) << c.name;
    EXPECT_EQ(DrawnGridRows(screen), 23) << c.name;
  }
}

class GridCellsTest : public GraphTest {
 protected:
  static Rgb Shown(uint8_t color) { return ShownRgb(CurrentSurface(), color); }
  // A cell of half blocks: one colour is a blank cell in it, two the upper half block.
  static GridCell Block(uint8_t upper, uint8_t lower) {
    if (upper == lower) {
      return GridCell{.kind = GridCell::Kind::Block,
                      .mask = 0,
                      .character = U' ',
                      .ink = Shown(lower),
                      .paper = Shown(lower)};
    }
    return GridCell{.kind = GridCell::Kind::Block,
                    .mask = kTopHalf,
                    .character = U'\u2580',
                    .ink = Shown(upper),
                    .paper = Shown(lower)};
  }
  static GridCell Text(char32_t character, uint8_t ink, uint8_t paper) {
    return GridCell{.kind = GridCell::Kind::Text,
                    .mask = 0,
                    .character = character,
                    .ink = Shown(ink),
                    .paper = Shown(paper)};
  }
};

// Outlines are one pixel wide; fills and the cleared screen are areas.
TEST_F(GridCellsTest, OutlinesAreLineColoursFillsAndBackgroundAreNot) {
  SetFillStyle(SolidFill, Cyan);
  Bar(100, 50, 300, 200);
  SetColor(Blue);
  Line(100, 50, 300, 50);
  Line(300, 50, 300, 200);
  Line(300, 200, 100, 200);
  Line(100, 200, 100, 50);
  const std::array<bool, 16> lines = LineColors(CurrentSurface());
  EXPECT_TRUE(lines[Blue]);
  EXPECT_FALSE(lines[Cyan]);
  EXPECT_FALSE(lines[Black]);
}

TEST_F(GridCellsTest, AOnePixelOutlineOverAFillStaysVisible) {
  SetFillStyle(SolidFill, Cyan);
  Bar(80, 56, 239, 139);  // cells 10 to 29, rows 4 to 9
  SetColor(Blue);
  Line(100, 56, 100, 139);  // down the middle of column 12
  Line(80, 66, 239, 66);    // across the lower half of row 4 (rows 63 to 69)
  const Grid grid = BuildGrid(CurrentSurface());
  EXPECT_EQ(grid.At(12, 6), Block(Blue, Blue));
  EXPECT_EQ(grid.At(11, 6), Block(Cyan, Cyan));
  EXPECT_EQ(grid.At(13, 6), Block(Cyan, Cyan));
  EXPECT_EQ(grid.At(20, 4), Block(Cyan, Blue));
  EXPECT_EQ(grid.At(20, 5), Block(Cyan, Cyan));
  EXPECT_EQ(grid.At(20, 3), Block(Black, Black));
}

TEST_F(GridCellsTest, EachCellShowsTheScreensBackgroundColour) {
  SetBkColor(White);
  const Grid grid = BuildGrid(CurrentSurface());
  EXPECT_EQ(grid.background, (Rgb{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(grid.At(0, 0).ink, (Rgb{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(grid.At(79, 24).paper, (Rgb{0xFF, 0xFF, 0xFF}));
}

// The date line of the chart stands at (20, 260): centres at x = 24, 32, ... and y = 264.
TEST_F(GridCellsTest, DrawnCharactersStandInTheCellThatHoldsTheirCentre) {
  SetBkColor(White);
  SetColor(Blue);
  OutTextXY(20, 260, "Date");
  const Grid grid = BuildGrid(CurrentSurface());
  EXPECT_EQ(grid.At(2, 18), Block(Black, Black)) << "the cell left of the text holds only paper";
  EXPECT_EQ(grid.At(3, 18), Text(U'D', Blue, Black));
  EXPECT_EQ(grid.At(4, 18), Text(U'a', Blue, Black));
  EXPECT_EQ(grid.At(5, 18), Text(U't', Blue, Black));
  EXPECT_EQ(grid.At(6, 18), Text(U'e', Blue, Black));
  // The glyphs reach into the next row of cells (y 266 and 267); those pixels are the
  // characters', so no block shows them.
  EXPECT_EQ(grid.At(3, 19), Block(Black, Black));
  EXPECT_EQ(grid.At(5, 19), Block(Black, Black));
}

TEST_F(GridCellsTest, CellOfACharacterFollowsFromItsCentre) {
  struct Case {
    int x, y, column, row;
  };
  const Case cases[] = {
      {0, 0, 0, 0},     {3, 9, 0, 0},       {4, 10, 1, 1},      {30, 245, 4, 17},
      {175, 30, 22, 2}, {415, 285, 52, 20}, {415, 300, 52, 21}, {632, 342, 79, 24},
  };
  SetColor(White);
  for (const Case& c : cases) {
    FreshScreen();
    SetColor(White);
    OutTextXY(c.x, c.y, "#");
    const Grid grid = BuildGrid(CurrentSurface());
    EXPECT_EQ(grid.At(c.column, c.row), Text(U'#', White, Black))
        << "a character at (" << c.x << ", " << c.y << ")";
  }
}

// A character of the PC set beyond ASCII shows as the Unicode character that looks like it, and
// on a fill its paper is the fill.
TEST_F(GridCellsTest, ACharacterShowsOnTheFillBehindIt) {
  SetFillStyle(SolidFill, Red);
  Bar(0, 0, 63, 27);
  SetColor(Yellow);
  OutTextXY(8, 2, "\x82\x01");
  const Grid grid = BuildGrid(CurrentSurface());
  EXPECT_EQ(grid.At(1, 0), Text(U'é', Yellow, Red));
  EXPECT_EQ(grid.At(2, 0), Text(U'☺', Yellow, Red));
}

// Drawing over a character's cell removes it from the record, and the cell shows blocks again.
TEST_F(GridCellsTest, ACharacterPaintedOverIsGone) {
  SetColor(White);
  OutTextXY(80, 140, "X");
  SetFillStyle(SolidFill, Green);
  Bar(80, 140, 87, 153);
  const Grid grid = BuildGrid(CurrentSurface());
  EXPECT_EQ(grid.At(10, 10), Block(Green, Green));
}

// Two characters whose centres fall into one cell: the later one shows.
TEST_F(GridCellsTest, OfTwoCharactersInOneCellTheLaterShows) {
  SetColor(White);
  OutTextXY(80, 140, "A");
  SetColor(LightRed);
  OutTextXY(80, 144, "B");
  const Grid grid = BuildGrid(CurrentSurface());
  EXPECT_EQ(grid.At(10, 10).character, U'B');
  EXPECT_EQ(grid.At(10, 10).ink, Shown(LightRed));
}

// Two bars 9 rows tall and 6 apart, as the legend's swatches: on a grid of small cells a window
// over the gap holds the bars' edges on just the rows the line pattern sets, yet only bars laid
// with a pattern show one.
TEST_F(GridCellsTest, APatternsDrawingShowsOnlyWhereThatPatternWasLaid) {
  struct Case {
    const char* name;
    uint16_t pattern;
    bool drawn;
  };
  const Case cases[] = {
      {"bars of lines", LineFill, true},
      {"solid bars, on a screen opened afresh", SolidFill, false},
  };
  for (const Case& c : cases) {
    FreshScreen();
    SetBkColor(White);
    SetFillStyle(c.pattern, Magenta);
    Bar(390, 285, 405, 293);
    SetFillStyle(c.pattern, Yellow);
    Bar(390, 300, 405, 308);
    const Grid grid = BuildGrid(CurrentSurface(), ChartGeometry(240, 70));
    int patterns = 0;
    for (const GridCell& cell : grid.cells) {
      if (cell.kind == GridCell::Kind::Pattern) ++patterns;
    }
    EXPECT_EQ(patterns > 0, c.drawn) << c.name << ": " << patterns << " cells of a pattern";
  }
}

// A run of characters that closely follows another on its line stands after it, with the blanks
// between them that the text mode shows, on any grid; a run farther off stands at its own place.
TEST_F(GridCellsTest, ARunThatFollowsAnotherCloselyStandsAfterIt) {
  struct Case {
    const char* name;
    int x, y;           // where "CD" is drawn; "AB" stands at (30, 245)
    int columns_after;  // from the A to the C; 0: at its own place scaled
  };
  const Case cases[] = {
      {"right after", 46, 245, 2},
      {"10 pixels after, a blank in the text mode", 56, 245, 3},
      {"two characters after", 62, 245, 4},
      {"three characters after", 70, 245, 0},
      {"far along the line", 200, 245, 0},
      {"on the next line", 56, 260, 0},
  };
  const GridGeometry geometry = ChartGeometry(240, 70);
  for (const Case& c : cases) {
    FreshScreen();
    SetColor(White);
    OutTextXY(30, 245, "AB");
    OutTextXY(c.x, c.y, "CD");
    const Grid grid = BuildGrid(CurrentSurface(), geometry);
    const int a_column = geometry.ColumnOf(30 + 4);
    const int c_column =
        c.columns_after > 0 ? a_column + c.columns_after : geometry.ColumnOf(c.x + 4);
    const int row = geometry.RowOf(c.y + 4);
    EXPECT_EQ(grid.At(a_column + 1, geometry.RowOf(249)).character, U'B') << c.name;
    EXPECT_EQ(grid.At(c_column, row).character, U'C') << c.name;
    EXPECT_EQ(grid.At(c_column + 1, row).character, U'D') << c.name;
  }
}

}  // namespace
}  // namespace murvex::testing
