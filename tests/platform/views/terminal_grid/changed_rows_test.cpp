// The rows of the grid that a change of the screen touches: the terminal view builds only those
// again, so a row missed here would show stale cells.
#include "platform/views/terminal_grid/changed_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/graph/current_surface.h"
#include "platform/graph/graph.h"
#include "platform/graph/graph_fixture.h"
#include "platform/views/terminal_grid/grid_cells.h"
#include "support/chart_frames.h"

namespace murvex::testing {
namespace {

class ChangedRowsTest : public GraphTest {
 protected:
  CellRows Take() { return ChangedCellRows(changes.Take(CurrentSurface())); }
  ScreenChanges changes;
};

// First and last row, or (0, -1) for none.
std::pair<int, int> Span(const CellRows& rows) {
  return rows.Count() == 0 ? std::pair{0, -1} : std::pair{rows.first, rows.last};
}
constexpr std::pair<int, int> kNone{0, -1};

TEST_F(ChangedRowsTest, FindsTheRowsOfChangedPixelsAndCharacters) {
  EXPECT_EQ(Span(Take()), std::pair(0, 24)) << "the first look sees everything";
  EXPECT_EQ(Span(Take()), kNone);

  SetColor(White);
  Line(0, 100, 639, 100);  // pixel row 100 lies in cell row 7
  EXPECT_EQ(Span(Take()), std::pair(7, 7));

  Line(10, 139, 10, 141);  // rows 139 and 140, 141: cell rows 9 and 10
  EXPECT_EQ(Span(Take()), std::pair(9, 10));

  OutTextXY(20, 260, " ");  // a blank draws no pixel, yet its cell now holds a character
  EXPECT_EQ(Span(Take()), std::pair(18, 19)) << "the glyph's cell covers y 260 to 267";

  SetFillStyle(SolidFill, Black);
  Bar(20, 260, 27, 267);  // paints nothing new: the blank stays
  EXPECT_EQ(Span(Take()), kNone);
  SetFillStyle(SolidFill, Red);
  Bar(20, 260, 27, 267);  // the character is gone
  EXPECT_EQ(Span(Take()), std::pair(18, 19));

  SetBkColor(Blue);
  EXPECT_EQ(Span(Take()), std::pair(0, 24)) << "a new palette shows every cell another way";
}

// What the terminal view does each second: the rows rebuilt where the surface changed give the
// same grid as building it all anew.
TEST_F(ChangedRowsTest, RebuildingTheChangedRowsGivesTheWholeGrid) {
  SetBkColor(White);
  SetFillStyle(SolidFill, Cyan);
  Bar(40, 30, 140, 230);
  SetColor(Blue);
  OutTextXY(20, 260, "Current Date: Wednesday, October 7, 2026");
  OutTextXY(20, 275, "Current Time:   9:41:27 am");
  Grid grid = BuildGrid(CurrentSurface());
  const std::array<bool, 16> lines = LineColors(CurrentSurface());
  changes.Take(CurrentSurface());

  for (const char* time : {"9:41:28 am", "9:41:29 am", "9:41:30 am"}) {
    SetColor(White);
    SetFillStyle(SolidFill, White);
    Bar(185, 270, 205, 290);
    SetColor(Blue);
    OutTextXY(20, 275, std::string("Current Time:   ") + time);
    const CellRows rows = Take();
    EXPECT_EQ(Span(rows), std::pair(19, 20)) << time;
    RebuildGridRows(grid, CurrentSurface(), lines, rows.first, rows.last);
    EXPECT_EQ(grid, BuildGrid(CurrentSurface())) << time;
  }
}

// The view builds again only the cells a tick touches: in both schemes and at every grid size,
// the grid it keeps must equal the grid built anew from the ticked screen.
TEST(ChangedCells, RebuildingOnlyTheTouchedCellsGivesTheWholeGrid) {
  for (const bool monochrome : {false, true}) {
    for (const Tick tick : {Tick::UnitsDigit, Tick::MinuteChange}) {
      for (const GridGeometry geometry :
           {GridGeometry{}, GridGeometry{104, 39}, GridGeometry{184, 69}, GridGeometry{200, 50}}) {
        for (const CellCharacters characters :
             {CellCharacters::Quadrants, CellCharacters::HalfBlocks, CellCharacters::Sextants}) {
          const ChartFrames& frames = ChartAndTick(monochrome, tick);
          // Besides the tick, a change away from any text: part of the bars and the cylinder
          // painted over, as a redraw of the figures does.
          Surface next = frames.ticked;
          for (int y = 60; y < 200; ++y) {
            for (int x = 130; x < 330; ++x) next.pixels[static_cast<size_t>(y) * 640 + x] = 4;
          }
          ++next.version;
          ScreenChanges changes;
          changes.Take(frames.first);
          Grid grid = BuildGrid(frames.first, geometry, characters);
          // The colours that draw lines as the fresh build weighs them, so that only the cells
          // left out can differ.
          const std::array<bool, 16> lines = LineColors(next);
          const ScreenDelta& delta = changes.Take(next);
          const CellRows rows = ChangedCellRows(delta, geometry);
          ASSERT_GT(rows.Count(), 0);
          RebuildGridRows(grid, next, lines, rows.first, rows.last, characters, &delta);
          EXPECT_EQ(grid, BuildGrid(next, geometry, characters))
              << (monochrome ? "mono " : "standard ") << geometry.columns << "x" << geometry.rows
              << (tick == Tick::UnitsDigit ? " units" : " minute");
        }
      }
    }
  }
}

}  // namespace
}  // namespace murvex::testing
