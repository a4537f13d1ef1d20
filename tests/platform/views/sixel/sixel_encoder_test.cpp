// The sixel encoder's output read back by an independent decoder (libsixel's) must show every
// pixel of the picture in its palette colour, within the one percent step the colour registers
// allow; small pictures pin the bytes, and the real chart's sizes stay within what a terminal
// link carries comfortably.
#include "platform/views/sixel/sixel_encoder.h"
#include "platform/screen/shown_colors.h"

#include <gtest/gtest.h>
#include <sixel.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/surface_picture.h"

namespace murvex::testing {
namespace {

// A register holds whole percents: a channel read back may be off by up to 255 / 100.
bool WithinOnePercentStep(uint8_t shown, uint8_t wanted) {
  return std::abs(shown - wanted) * 100 <= 255;
}

struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row by row
  std::string error;
};

Decoded DecodeSixel(const std::string& sixel) {
  Decoded decoded;
  sixel_allocator_t* allocator = nullptr;
  if (SIXEL_FAILED(
          sixel_allocator_new(&allocator, std::malloc, std::calloc, std::realloc, std::free))) {
    decoded.error = "no allocator";
    return decoded;
  }
  std::vector<unsigned char> bytes(sixel.begin(), sixel.end());
  unsigned char* indexes = nullptr;
  unsigned char* palette = nullptr;
  int colors = 0;
  const SIXELSTATUS status =
      sixel_decode_raw(bytes.data(), static_cast<int>(bytes.size()), &indexes, &decoded.width,
                       &decoded.height, &palette, &colors, allocator);
  if (SIXEL_FAILED(status)) {
    decoded.error = sixel_helper_format_error(status);
  } else {
    for (int i = 0; i < decoded.width * decoded.height; ++i) {
      const int index = indexes[i];
      if (index >= colors) {
        decoded.error = "pixel " + std::to_string(i) + " has no register";
        break;
      }
      decoded.pixels.push_back(
          Rgb{palette[index * 3], palette[index * 3 + 1], palette[index * 3 + 2]});
    }
  }
  sixel_allocator_free(allocator, indexes);
  sixel_allocator_free(allocator, palette);
  sixel_allocator_unref(allocator);
  return decoded;
}

// Decodes `sixel` and compares it with `part` of `picture`; names the first pixel that differs.
::testing::AssertionResult ShowsPart(const std::string& sixel, const ColorPicture& picture,
                                     const PixelRect& part, const SixelPalette& palette) {
  const Decoded decoded = DecodeSixel(sixel);
  if (!decoded.error.empty()) return ::testing::AssertionFailure() << decoded.error;
  if (decoded.width != part.width || decoded.height != part.height) {
    return ::testing::AssertionFailure() << "decoded " << decoded.width << " x " << decoded.height
                                         << ", wanted " << part.width << " x " << part.height;
  }
  for (int y = 0; y < part.height; ++y) {
    for (int x = 0; x < part.width; ++x) {
      const size_t at = static_cast<size_t>(part.y + y) * picture.width + part.x + x;
      const int color = picture.colors[at] & 15;
      const Rgb wanted = palette[color];
      const Rgb shown = decoded.pixels[static_cast<size_t>(y) * part.width + x];
      if (!WithinOnePercentStep(shown.r, wanted.r) || !WithinOnePercentStep(shown.g, wanted.g) ||
          !WithinOnePercentStep(shown.b, wanted.b)) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") of colour " << color << " shows "
               << int{shown.r} << "," << int{shown.g} << "," << int{shown.b} << ", wanted "
               << int{wanted.r} << "," << int{wanted.g} << "," << int{wanted.b};
      }
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ShowsWhole(const std::string& sixel, const ColorPicture& picture,
                                      const SixelPalette& palette) {
  return ShowsPart(sixel, picture, PixelRect{0, 0, picture.width, picture.height}, palette);
}

SixelPalette PaletteOf(const Surface& screen) {
  SixelPalette palette;
  for (int color = 0; color < 16; ++color) {
    palette[color] = ShownRgb(screen, static_cast<uint8_t>(color));
  }
  return palette;
}

// The screen scaled to width x height, nearest neighbour, as the terminal is to show it.
std::vector<uint8_t> Scaled(const Surface& screen, int width, int height) {
  std::vector<uint8_t> colors;
  colors.reserve(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      colors.push_back(screen.At(x * kScreenWidth / width, y * kScreenHeight / height));
    }
  }
  return colors;
}

// The example chart in the standard scheme (tail "") or the monochrome one ("/m").
const Surface& Chart(const std::string& tail) {
  static std::map<std::string, Surface> charts;
  if (!charts.contains(tail)) {
    ScriptedHost host = ExampleHost();
    charts[tail] = ChartScreen(host, tail);
  }
  return charts[tail];
}

struct ChartCase {
  const char* name;
  const char* tail;
  int width, height;
};

class SixelChart : public ::testing::TestWithParam<ChartCase> {};

TEST_P(SixelChart, DecodesToThePicture) {
  const ChartCase& c = GetParam();
  const Surface& screen = Chart(c.tail);
  const std::vector<uint8_t> colors = Scaled(screen, c.width, c.height);
  const ColorPicture picture{c.width, c.height, colors};

  EXPECT_TRUE(ShowsWhole(EncodeSixel(picture, PaletteOf(screen)), picture, PaletteOf(screen)));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SixelChart,
    ::testing::Values(
        ChartCase{"screen_standard", "", 640, 350}, ChartCase{"screen_mono", "/m", 640, 350},
        ChartCase{"twice_standard", "", 1280, 700}, ChartCase{"twice_mono", "/m", 1280, 700},
        ChartCase{"four_thirds_standard", "", 1280, 960},
        ChartCase{"four_thirds_mono", "/m", 1280, 960},
        ChartCase{"odd_four_thirds_standard", "", 1022, 767},
        ChartCase{"odd_four_thirds_mono", "/m", 1022, 767},
        // Heights that leave a last band of one and of five rows.
        ChartCase{"last_band_one_row", "", 333, 253},
        ChartCase{"last_band_five_rows_mono", "/m", 401, 299}, ChartCase{"one_pixel", "", 1, 1}),
    [](const auto& p) { return std::string(p.param.name); });

// Every colour in every band in every order: each colour is painted over by later ones, so a
// fault in what a colour may paint shows here.
TEST(SixelNoise, DecodesToThePicture) {
  const SixelPalette palette = PaletteOf(Chart(""));
  const struct {
    int width, height;
  } sizes[] = {{1, 1}, {1, 7}, {7, 1}, {5, 6}, {13, 11}, {64, 37}};
  uint32_t state = 12345;
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    std::vector<uint8_t> colors;
    for (int i = 0; i < size.width * size.height; ++i) {
      state = state * 1103515245U + 12345U;
      // Mostly one colour with scattered others, as a chart is, and runs of equal pixels.
      const uint32_t pick = (state >> 16) % 40;
      colors.push_back(static_cast<uint8_t>(pick < 16 ? pick : (pick < 30 ? 0 : 7)));
    }
    const ColorPicture picture{size.width, size.height, colors};
    EXPECT_TRUE(ShowsWhole(EncodeSixel(picture, palette), picture, palette));
  }
}

struct PartCase {
  const char* name;
  PixelRect part;
};

class SixelPart : public ::testing::TestWithParam<PartCase> {};

TEST_P(SixelPart, DecodesToThatPart) {
  const Surface& screen = Chart("/m");
  const std::vector<uint8_t> colors = Scaled(screen, 1280, 960);
  const ColorPicture picture{1280, 960, colors};
  const PixelRect& part = GetParam().part;

  EXPECT_TRUE(
      ShowsPart(EncodeSixel(picture, part, PaletteOf(screen)), picture, part, PaletteOf(screen)));
}

INSTANTIATE_TEST_SUITE_P(Rectangles, SixelPart,
                         ::testing::Values(PartCase{"top_left_pixel", {0, 0, 1, 1}},
                                           PartCase{"bottom_right_corner", {1273, 955, 7, 5}},
                                           PartCase{"clock_cells", {144, 728, 32, 54}},
                                           PartCase{"bottom_row", {0, 959, 1280, 1}},
                                           PartCase{"right_column", {1279, 0, 1, 960}},
                                           PartCase{"odd_place", {333, 101, 257, 199}},
                                           PartCase{"whole", {0, 0, 1280, 960}}),
                         [](const auto& p) { return std::string(p.param.name); });

// The example chart's screens with the clock at `before` and then at `after`.
std::vector<Surface> ClockTick(const std::string& tail, const WallClock& before,
                               const WallClock& after) {
  ScriptedHost host = ExampleHost();
  host.clock_readings = {At(8, 0, 0), At(8, 0, 0), before, after, At(8, 0, 0)};
  host.keys = {{.after_reads = 3, .bytes = "x"}};
  CapturingView view;
  EXPECT_EQ(RunMurvex(host, tail, &view).exit_code, 0);
  if (view.frames().size() < 3) return {};
  return {*view.frames()[1], *view.frames()[2]};
}

// The pixels of a width x height picture of the screen that show screen pixels which differ
// between `before` and `after`, widened to whole cells of the picture.
PixelRect ChangedCells(const Surface& before, const Surface& after, int width, int height,
                       int cell_width, int cell_height) {
  Box box{kScreenWidth, kScreenHeight, -1, -1};
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (before.At(x, y) == after.At(x, y)) continue;
      box = Box{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                std::max(box.bottom, y)};
    }
  }
  if (box.right < box.left) return {};
  // The first picture column whose screen column is `left`, the last whose is `right`.
  const int left = (box.left * width + kScreenWidth - 1) / kScreenWidth;
  const int right = ((box.right + 1) * width + kScreenWidth - 1) / kScreenWidth - 1;
  const int top = (box.top * height + kScreenHeight - 1) / kScreenHeight;
  const int bottom = ((box.bottom + 1) * height + kScreenHeight - 1) / kScreenHeight - 1;
  const int cell_left = left / cell_width * cell_width;
  const int cell_top = top / cell_height * cell_height;
  const int cell_right = std::min(width, (right / cell_width + 1) * cell_width);
  const int cell_bottom = std::min(height, (bottom / cell_height + 1) * cell_height);
  return PixelRect{cell_left, cell_top, cell_right - cell_left, cell_bottom - cell_top};
}

// At the common 1280 x 960 the first picture and each tick of the clock stay small enough for a
// slow link and a terminal's parser: fill patterns cost more, as run lengths do not help there.
TEST(SixelSize, StaysWithinTheLinkBudget) {
  constexpr int kWidth = 1280;
  constexpr int kHeight = 960;
  const struct {
    const char* name;
    const char* tail;
    size_t picture_bytes, units_tick_bytes, minute_tick_bytes;
  } schemes[] = {{"standard", "", 40000, 300, 600}, {"mono", "/m", 120000, 400, 900}};
  const struct { int width, height; } cells[] = {{6, 13}, {8, 18}, {9, 20}};
  for (const auto& scheme : schemes) {
    SCOPED_TRACE(scheme.name);
    const Surface& screen = Chart(scheme.tail);
    const std::vector<uint8_t> colors = Scaled(screen, kWidth, kHeight);
    const std::string first = EncodeSixel(ColorPicture{kWidth, kHeight, colors}, PaletteOf(screen));
    EXPECT_LE(first.size(), scheme.picture_bytes);
    RecordProperty(std::string(scheme.name) + "_picture", std::to_string(first.size()));

    const struct {
      const char* name;
      WallClock before, after;
      size_t budget;
    } ticks[] = {{"units", At(10, 15, 41), At(10, 15, 42), scheme.units_tick_bytes},
                 {"minute", At(10, 15, 59), At(10, 16, 0), scheme.minute_tick_bytes}};
    for (const auto& tick : ticks) {
      const std::vector<Surface> screens = ClockTick(scheme.tail, tick.before, tick.after);
      ASSERT_EQ(screens.size(), 2U);
      const std::vector<uint8_t> after = Scaled(screens[1], kWidth, kHeight);
      const ColorPicture picture{kWidth, kHeight, after};
      for (const auto& cell : cells) {
        const std::string where = std::string(tick.name) + " tick, cells " +
                                  std::to_string(cell.width) + " x " + std::to_string(cell.height);
        SCOPED_TRACE(where);
        const PixelRect part =
            ChangedCells(screens[0], screens[1], kWidth, kHeight, cell.width, cell.height);
        ASSERT_GT(part.width, 0) << "the tick changed nothing";
        const std::string sixel = EncodeSixel(picture, part, PaletteOf(screens[1]));
        EXPECT_TRUE(ShowsPart(sixel, picture, part, PaletteOf(screens[1])));
        EXPECT_LE(sixel.size(), tick.budget);
        RecordProperty(std::string(scheme.name) + " " + where + " " + std::to_string(part.width) +
                           " x " + std::to_string(part.height),
                       std::to_string(sixel.size()));
      }
    }
  }
}

SixelPalette TestPalette() {
  SixelPalette palette{};
  palette[1] = Rgb{0xAA, 0x55, 0xFF};
  palette[3] = Rgb{0x55, 0x55, 0x55};
  palette[4] = Rgb{0xFF, 0xFF, 0x55};
  palette[5] = Rgb{0x01, 0x02, 0xFE};  // 0.4 %, 0.8 %, 99.6 %
  return palette;
}

// Small pictures written out by hand: the bytes are fixed for a picture, the colours used fill
// registers 0, 1, ... without a gap (tmux, taking sixel itself, sends a gap on as colours xterm
// refuses the image for), registers are rounded percents, a colour stops after its last pixel, and
// the most common colour paints under the rest.
TEST(SixelBytes, AreFixedForAPicture) {
  const struct {
    const char* name;
    int width, height;
    std::vector<uint8_t> colors;
    std::string sixel;
  } cases[] = {
      {"two colours in a row",
       6,
       1,
       {1, 1, 1, 1, 1, 0},
       "\x1bP0;1;0q\"1;1;6;1#0;2;0;0;0#1;2;67;33;100#1!5@$#0!5?@\x1b\\"},
      {"background under a dot",
       5,
       1,
       {0, 0, 5, 0, 0},
       "\x1bP0;1;0q\"1;1;5;1#0;2;0;0;0#1;2;0;1;100#0!5@$#1??@\x1b\\"},
      {"two bands",
       2,
       7,
       {3, 3, 3, 3, 3, 3, 3, 4, 3, 3, 3, 3, 4, 4},
       "\x1bP0;1;0q\"1;1;2;7#0;2;33;33;33#1;2;100;100;33#0~~$#1?G-#1@@\x1b\\"},
      {"colours above 15 by their low bits",
       2,
       1,
       {17, 33},
       "\x1bP0;1;0q\"1;1;2;1#0;2;67;33;100#0@@\x1b\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ColorPicture picture{c.width, c.height, c.colors};
    const std::string sixel = EncodeSixel(picture, TestPalette());
    EXPECT_EQ(sixel, c.sixel);
    EXPECT_TRUE(ShowsWhole(sixel, picture, TestPalette()));
  }
}

TEST(SixelBadInput, GivesNothing) {
  const std::vector<uint8_t> six(6, 1);
  const struct {
    const char* name;
    ColorPicture picture;
    PixelRect part;
  } cases[] = {
      {"no pixels", {0, 0, {}}, {0, 0, 0, 0}},
      {"fewer colours than pixels", {3, 3, six}, {0, 0, 3, 3}},
      {"more colours than pixels", {2, 2, six}, {0, 0, 2, 2}},
      {"negative size", {-2, -3, six}, {0, 0, 1, 1}},
      {"part left of the picture", {3, 2, six}, {-1, 0, 2, 2}},
      {"part below the picture", {3, 2, six}, {0, 1, 3, 2}},
      {"part wider than the picture", {3, 2, six}, {1, 0, 3, 1}},
      {"empty part", {3, 2, six}, {1, 1, 0, 1}},
      {"part far outside", {3, 2, six}, {2147483600, 0, 100, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodeSixel(c.picture, c.part, TestPalette()), "");
    if (c.part.x == 0 && c.part.y == 0 && c.part.width == c.picture.width &&
        c.part.height == c.picture.height) {
      EXPECT_EQ(EncodeSixel(c.picture, TestPalette()), "");
    }
  }
}

}  // namespace
}  // namespace murvex::testing
