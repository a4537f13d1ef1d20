// The one change tracker of the views: every view draws only what it reports, so a change it
// misses stays wrong on the screen, and one it makes up costs bytes on every tick.
#include "platform/screen/screen_changes.h"

#include <gtest/gtest.h>

namespace murvex::testing {
namespace {

constexpr PixelRect kWholeScreen{0, 0, kScreenWidth, kScreenHeight};

// Changes a pixel as the graphics library does: the version grows with it.
void Paint(Surface& surface, int x, int y, uint8_t color) {
  surface.pixels[static_cast<size_t>(y) * kScreenWidth + x] = color;
  ++surface.version;
}

TEST(ScreenChanges, WholeFirstThenTheChangedSpansThenNothing) {
  Surface surface;
  ScreenChanges changes;
  const ScreenDelta& first = changes.Take(surface);
  EXPECT_TRUE(first.whole);
  EXPECT_EQ(first.Bounds(), kWholeScreen);
  EXPECT_TRUE(changes.Take(surface).Empty());

  Paint(surface, 20, 10, 3);
  Paint(surface, 25, 12, 4);
  Paint(surface, 30, 12, 5);
  const ScreenDelta& delta = changes.Take(surface);
  EXPECT_FALSE(delta.whole);
  EXPECT_EQ(delta.rows[10], (ColumnSpan{20, 20}));
  EXPECT_TRUE(delta.rows[11].Empty());
  EXPECT_EQ(delta.rows[12], (ColumnSpan{25, 30}));
  EXPECT_EQ(delta.Bounds(), (PixelRect{20, 10, 11, 3}));
  EXPECT_TRUE(changes.Take(surface).Empty());
}

// A clock tick erases and redraws its digits: pixels that end as they were are no change.
TEST(ScreenChanges, PixelsPaintedBackAreNoChange) {
  Surface surface;
  ScreenChanges changes;
  changes.Take(surface);
  Paint(surface, 100, 200, 9);
  Paint(surface, 100, 200, 0);
  Paint(surface, 101, 200, 9);
  EXPECT_EQ(changes.Take(surface).Bounds(), (PixelRect{101, 200, 1, 1}));
}

TEST(ScreenChanges, APaletteChangeOrForgettingAsksForTheWholeScreen) {
  Surface surface;
  ScreenChanges changes;
  changes.Take(surface);
  surface.palette[3] = 0x3f;
  ++surface.version;
  EXPECT_TRUE(changes.Take(surface).whole) << "every colour may show anew";
  EXPECT_TRUE(changes.Take(surface).Empty());
  changes.Forget();
  EXPECT_TRUE(changes.Take(surface).whole);
}

TEST(ScreenChanges, CharactersThatCameOrWentAreReported) {
  Surface surface;
  ScreenChanges changes;
  changes.Take(surface);
  const GlyphMark blank{.x = 20, .y = 260, .code = ' ', .color = 1};
  surface.glyphs.push_back(blank);  // a blank draws no pixel, yet its cell now holds a character
  ++surface.version;
  const ScreenDelta& came = changes.Take(surface);
  EXPECT_FALSE(came.Empty());
  EXPECT_TRUE(came.Bounds().Empty()) << "no pixel changed";
  EXPECT_EQ(came.glyphs, std::vector<GlyphMark>{blank});
  surface.glyphs.clear();
  ++surface.version;
  EXPECT_EQ(changes.Take(surface).glyphs, std::vector<GlyphMark>{blank});
}

// A view that could not show a change keeps it and adds the next ones.
TEST(ScreenDelta, MergeKeepsEverySpanAndGlyphAndAWholeScreen) {
  ScreenDelta earlier;
  earlier.rows[5] = ColumnSpan{10, 20};
  ScreenDelta later;
  later.rows[5] = ColumnSpan{30, 40};
  later.rows[6] = ColumnSpan{0, 0};
  later.glyphs.push_back(GlyphMark{.x = 8, .y = 8, .code = 'A', .color = 1});
  earlier.Merge(later);
  EXPECT_EQ(earlier.rows[5], (ColumnSpan{10, 40}));
  EXPECT_EQ(earlier.rows[6], (ColumnSpan{0, 0}));
  EXPECT_EQ(earlier.glyphs.size(), 1u);
  earlier.Merge(ScreenDelta{.whole = true, .rows = {}, .glyphs = {}});
  EXPECT_EQ(earlier.Bounds(), kWholeScreen);
  earlier.Merge(later);
  EXPECT_TRUE(earlier.whole);
}

}  // namespace
}  // namespace murvex::testing
