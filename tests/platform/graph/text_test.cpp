// OutTextXY: 8 x 8 cells of the PC character set in the drawing colour, clipped cell by cell, and
// the record of drawn characters that a text view reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/graph/current_surface.h"
#include "platform/graph/graph.h"
#include "platform/graph/graph_fixture.h"
#include "platform/screen/font.h"

namespace murvex::testing {
namespace {

class TextTest : public GraphTest {};

// Only the glyph's pixels are set, so text lies on a fill.
TEST_F(TextTest, DrawsTheGlyphOnAFill) {
  SetFillStyle(SolidFill, Blue);
  Bar(0, 0, 31, 15);
  SetColor(Yellow);
  OutTextXY(8, 4, "A\xC4");  // a letter and a box-drawing line of the PC character set
  EXPECT_TRUE(RegionIs(7, 3,
                       {"111111111111111111",  //
                        "111EEE111111111111",  //
                        "11EE1EE11111111111",  //
                        "1EE111EE1111111111",  //
                        "1EEEEEEE1111111111",  //
                        "1EE111EE1EEEEEEEE1",  //
                        "1EE111EE1111111111",  //
                        "1EE111EE1111111111",  //
                        "111111111111111111",  //
                        "111111111111111111"}));
}

// A code that the font has no glyph for is an empty cell: it draws nothing but takes its place.
TEST_F(TextTest, ACodeWithoutAGlyphIsAnEmptyCell) {
  SetColor(White);
  OutTextXY(0, 0,
            "\x9E"
            "A");
  EXPECT_TRUE(RegionIs(0, 0, {"..........FFF...", ".........FF.FF.."}));
}

// Every code has its glyph from the VGA font but the blank ones (NUL, space, the no-break space)
// and the five the font has under no name (the README lists them); the font draws the PC's
// pointers 0x10 and 0x11 with its arrows, the glyphs of 0x1A and 0x1B.
TEST(Font, EveryCodeButTheFontsFiveGaps) {
  const std::set<unsigned> blank = {0x00, 0x20, 0xFF, 0x9E, 0xA9, 0xEC, 0xEF, 0xF0};
  for (unsigned code = 0; code < 256; ++code) {
    const GlyphRows& rows = Glyph(static_cast<uint8_t>(code));
    const bool empty = std::all_of(rows.begin(), rows.end(), [](uint8_t row) { return row == 0; });
    EXPECT_EQ(empty, blank.contains(code)) << "code " << code;
  }
  EXPECT_EQ(Glyph(0x10), Glyph(0x1A));
  EXPECT_EQ(Glyph(0x11), Glyph(0x1B));
}

TEST_F(TextTest, LeavesOutCellsThatCrossTheRightEdge) {
  SetColor(White);
  OutTextXY(616, 0, "AAAA");  // the cell at 632 ends on x = 639; one at 640 would not fit
  EXPECT_TRUE(RegionIs(616, 0, {"..FFF.....FFF.....FFF...", ".FF.FF...FF.FF...FF.FF.."}));
  EXPECT_EQ(CurrentSurface().glyphs, (std::vector<GlyphMark>{
                                         {616, 0, 'A', White},
                                         {624, 0, 'A', White},
                                         {632, 0, 'A', White},
                                     }));
  OutTextXY(636, 20, "A");  // would reach x = 643
  EXPECT_EQ(CurrentSurface().glyphs.size(), 3U);
  EXPECT_TRUE(RegionIs(636, 20, {"....", "....", "...."}));
}

TEST_F(TextTest, DrawsNothingForANegativeXOrACellOffTheTopOrBottom) {
  SetColor(White);
  const uint64_t before = CurrentSurface().version;
  OutTextXY(-1, 0, "AAAA");  // the later cells would fit, but nothing of the text is drawn
  OutTextXY(0, -1, "A");
  OutTextXY(0, 343, "A");
  EXPECT_EQ(CurrentSurface().version, before);
  EXPECT_TRUE(CurrentSurface().glyphs.empty());

  OutTextXY(0, 342, "A");  // the last row that holds a whole cell
  EXPECT_EQ(CurrentSurface().At(3, 342), White);
}

TEST_F(TextTest, RecordsEachCharacterAndReplacesOneAtTheSameCorner) {
  SetColor(Yellow);
  OutTextXY(16, 16, "AB");
  SetColor(LightCyan);
  OutTextXY(16, 16, "C");
  OutTextXY(20, 16, "D");  // overlapping cells at other corners are kept side by side
  EXPECT_EQ(CurrentSurface().glyphs,
            (std::vector<GlyphMark>{
                {16, 16, 'C', LightCyan}, {24, 16, 'B', Yellow}, {20, 16, 'D', LightCyan}}));
}

// The terminal view shows the records as text: what is painted over must vanish from them,
// what is left alone must stay.
TEST_F(TextTest, DrawingThatChangesACellRemovesItsRecord) {
  SetColor(White);
  OutTextXY(0, 0, "AB");
  OutTextXY(0, 100, "C");

  SetFillStyle(SolidFill, Red);
  Bar(0, 99, 639, 99);  // the row between the cells
  Bar(16, 0, 16, 7);    // the column right of "B"
  SetFillStyle(SolidFill, Black);
  Bar(8, 7, 15, 7);  // the bottom row of "B" is colour 0 already: nothing changes
  EXPECT_EQ(CurrentSurface().glyphs.size(), 3U);

  SetColor(Red);
  Line(12, 3, 12, 3);  // one pixel inside "B"
  EXPECT_EQ(CurrentSurface().glyphs,
            (std::vector<GlyphMark>{{0, 0, 'A', White}, {0, 100, 'C', White}}));

  SetFillStyle(SolidFill, Blue);
  FloodFill(300, 300, White);  // the whole background, around and inside the letters
  EXPECT_TRUE(CurrentSurface().glyphs.empty());
}

}  // namespace
}  // namespace murvex::testing
