// Where the picture stands on a terminal, and which of its pixels a change of the screen touches.
#include "platform/views/terminal_pixels/picture_geometry.h"

#include <gtest/gtest.h>

namespace murvex::testing {
namespace {

TEST(PlacePicture, LargestFourToThreeCentredOnCellsOneRowShortOfTheBottom) {
  struct Case {
    const char* name;
    int columns, rows;
    PixelSize cell;
    PixelSize limit;
    std::optional<PicturePlacement> expected;
  };
  const Case cases[] = {
      // 1306 x 980 of a 1440 x 980 area (49 of 50 rows): 67 px each side, 7 whole cells.
      {"WideTerminal", 160, 50, {9, 20}, {}, PicturePlacement{{9, 20}, 8, 1, {1306, 980}}},
      // Width-bound: 720 wide, 540 high, in 1000 px of rows.
      {"TallTerminal", 80, 51, {9, 20}, {}, PicturePlacement{{9, 20}, 1, 12, {720, 540}}},
      {"WithinTheSixelLimit",
       160,
       50,
       {9, 20},
       {1000, 1000},
       PicturePlacement{{9, 20}, 25, 6, {1000, 750}}},
      {"AnyScaleNotOnlyWholeMultiples",
       171,
       60,
       {6, 13},
       {},
       PicturePlacement{{6, 13}, 1, 1, {1022, 767}}},
      {"TooSmallForPixels", 40, 12, {8, 16}, {}, std::nullopt},
      {"OneRowIsNoRoom", 200, 1, {8, 16}, {}, std::nullopt},
      {"LimitTooSmall", 160, 50, {9, 20}, {300, 300}, std::nullopt},
      // A large display's terminal: 3840 x 2880 of 4000 x 2880, whole cells each side.
      {"FiveKDisplay", 500, 181, {8, 16}, {}, PicturePlacement{{8, 16}, 11, 1, {3840, 2880}}},
      // Bigger than any display: the picture is capped, centred in what the terminal says.
      {"CappedAtTheLargestPicture",
       1000,
       400,
       {16, 32},
       {},
       PicturePlacement{{16, 32}, 373, 152, {4096, 3072}}},
      // Sizes no terminal has: the character cells.
      {"CellsBeyondAnyDisplay", 65535, 65535, {7, 13}, {}, std::nullopt},
      {"PixelsBeyondAnyDisplay", 512, 256, {128, 256}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlacePicture(c.columns, c.rows, c.cell, c.limit), c.expected) << c.name;
  }
}

TEST(PicturePartShowing, CoversEveryPicturePixelThatShowsTheScreenPart) {
  struct Case {
    PixelRect screen;
    PixelSize size;
  };
  const Case cases[] = {
      {{130, 270, 110, 20}, {1280, 960}}, {{0, 0, 640, 350}, {1022, 767}},
      {{639, 349, 1, 1}, {1022, 767}},    {{5, 7, 3, 2}, {320, 240}},
      {{100, 100, 50, 50}, {640, 350}},
  };
  for (const Case& c : cases) {
    const PixelRect part = PicturePartShowing(c.screen, c.size);
    // Scanning the whole picture: exactly the pixels inside `part` show a pixel of `screen`.
    for (int y = 0; y < c.size.height; ++y) {
      const int sy = ScreenRowOf(y, c.size);
      const bool row_in = sy >= c.screen.y && sy < c.screen.y + c.screen.height;
      EXPECT_EQ(row_in, y >= part.y && y < part.y + part.height) << "row " << y;
    }
    for (int x = 0; x < c.size.width; ++x) {
      const int sx = ScreenColumnOf(x, c.size);
      const bool column_in = sx >= c.screen.x && sx < c.screen.x + c.screen.width;
      EXPECT_EQ(column_in, x >= part.x && x < part.x + part.width) << "column " << x;
    }
  }
}

TEST(WidenToCells, GrowsToWholeCellsWithinThePicture) {
  EXPECT_EQ(WidenToCells({10, 25, 5, 5}, {9, 20}, {1280, 960}), (PixelRect{9, 20, 9, 20}));
  EXPECT_EQ(WidenToCells({1275, 955, 5, 5}, {9, 20}, {1280, 960}), (PixelRect{1269, 940, 11, 20}));
  EXPECT_EQ(WidenToCells({0, 0, 9, 20}, {9, 20}, {1280, 960}), (PixelRect{0, 0, 9, 20}));
  EXPECT_TRUE(WidenToCells({}, {9, 20}, {1280, 960}).Empty());
}

}  // namespace
}  // namespace murvex::testing
