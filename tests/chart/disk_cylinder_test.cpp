// The disk cylinder drawn by the real main sequence for used shares from 0 to 360 degrees: the
// slices on top, the divider on the side with its corrections, and which side fills are made.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "disk/disk_figures.h"
#include "flow/color_scheme.h"
#include "platform/graph/graph.h"
#include "support/program_run.h"
#include "support/surface_picture.h"

namespace murvex::testing {
namespace {

// NotOutline: any colour but the outline's, where only the divider could have drawn.
enum class Role { Used, Free, Outline, Untouched, NotOutline };

const char* Name(Role role) {
  switch (role) {
    case Role::Used:
      return "used";
    case Role::Free:
      return "free";
    case Role::Outline:
      return "outline";
    case Role::Untouched:
      return "untouched";
    case Role::NotOutline:
      return "anything but outline";
  }
  return "?";
}

uint8_t StandardColor(Role role) {
  switch (role) {
    case Role::Used:
      return StandardScheme.UsedPieColor;
    case Role::Free:
      return StandardScheme.FreePieColor;
    case Role::Outline:
      return StandardScheme.DrawColor;
    case Role::Untouched:
    case Role::NotOutline:
      return 0;
  }
  return 0;
}

struct Sample {
  int x, y;
  Role role;
};

struct Divider {
  int x, top, bottom;
};

struct CylinderCase {
  const char* name;
  int theta;
  std::optional<Divider> divider;
  std::vector<Sample> samples;
};

// A drive whose used share is θ degrees: 10,000 bytes a degree, and one byte more so that the
// share lies just above the whole degree whatever the rounding.
ScriptedHost DriveOfDegrees(int theta) {
  constexpr uint64_t kTotal = 3600000;
  const uint64_t used = theta == 0 ? 0 : theta == 360 ? kTotal : theta * 10000ull + 1;
  ScriptedHost host = ExampleHost();
  host.disks[0] = Drive(kTotal, kTotal - used);
  return host;
}

// A point of the top face at `degrees`, 70 per cent of the way from the centre to the rim: well
// inside its slice, away from the radii and the rim.
Sample OnTop(double degrees, Role role) {
  const double a = degrees * std::numbers::pi / 180.0;
  return {430 + static_cast<int>(std::lround(56 * std::cos(a))),
          90 - static_cast<int>(std::lround(43 * std::sin(a))), role};
}

class DiskCylinder : public ::testing::TestWithParam<CylinderCase> {};

TEST_P(DiskCylinder, DrawsSlicesDividerAndSide) {
  const CylinderCase& c = GetParam();
  ScriptedHost host = DriveOfDegrees(c.theta);
  const Surface screen = ChartScreen(host);
  ASSERT_EQ(Figures.UsedDegrees, c.theta);

  std::vector<Sample> samples = c.samples;
  if (c.theta >= 10) samples.push_back(OnTop(c.theta / 2.0, Role::Used));
  if (c.theta <= 350) samples.push_back(OnTop((c.theta + 360) / 2.0, Role::Free));
  for (const Sample& s : samples) {
    if (s.role == Role::NotOutline) {
      EXPECT_NE(screen.At(s.x, s.y), StandardScheme.DrawColor)
          << "(" << s.x << ", " << s.y << ") should be " << Name(s.role);
    } else {
      EXPECT_EQ(screen.At(s.x, s.y), StandardColor(s.role))
          << "(" << s.x << ", " << s.y << ") should be " << Name(s.role);
    }
  }

  // Along the seed row the side holds no outline but the divider.
  std::vector<int> outline_columns;
  for (int x = 351; x <= 509; ++x) {
    if (screen.At(x, 180) == StandardScheme.DrawColor) outline_columns.push_back(x);
  }
  if (c.divider) {
    EXPECT_EQ(outline_columns, std::vector<int>{c.divider->x});
    for (int y = c.divider->top; y <= c.divider->bottom; ++y) {
      EXPECT_EQ(screen.At(c.divider->x, y), StandardScheme.DrawColor) << "divider at y " << y;
    }
  } else {
    EXPECT_EQ(outline_columns, std::vector<int>{});
  }
}

constexpr Role U = Role::Used;
constexpr Role F = Role::Free;
constexpr Role D = Role::Outline;
constexpr Role B = Role::Untouched;
constexpr Role N = Role::NotOutline;

INSTANTIATE_TEST_SUITE_P(
    Angles, DiskCylinder,
    ::testing::Values(
        // Empty: the free slice is the whole top, with its one radius out to (510, 90).
        CylinderCase{"Empty",
                     0,
                     {},
                     {{470, 90, D},
                      {509, 90, D},
                      {430, 60, F},
                      {430, 120, F},
                      {355, 180, F},
                      {430, 180, F},
                      {505, 180, F}}},
        CylinderCase{"Quarter", 90, {}, {{460, 70, U}, {400, 70, F}, {460, 110, F}, {430, 180, F}}},
        // 11 degrees past the left end of the top, still no divider: the side is free.
        CylinderCase{"JustBelowTheDivider",
                     191,
                     {},
                     {{374, 94, U}, {355, 180, F}, {430, 180, F}, {505, 180, F}}},
        // The left seed lies on the left edge: column 351 keeps the background.
        CylinderCase{"FirstDivider",
                     192,
                     Divider{352, 105, 210},
                     {{351, 120, B},
                      {351, 180, B},
                      {351, 200, B},
                      {354, 180, F},
                      {430, 180, F},
                      {352, 211, B}}},
        CylinderCase{"Divider200",
                     200,
                     Divider{355, 112, 217},
                     {{353, 180, U}, {352, 150, U}, {357, 180, F}, {430, 180, F}}},
        // Double precision: the exact sine product 40, so the divider runs from (361, 121) to
        // (361, 226), not from (361, 120) to (361, 225).
        CylinderCase{"Divider210",
                     210,
                     Divider{361, 121, 226},
                     {{361, 120, N}, {359, 180, U}, {363, 180, F}}},
        // The divider's lower end stops two pixels short of the bottom arc: the side is one
        // region, and the free fill covers the used one.
        CylinderCase{"Divider225",
                     225,
                     Divider{374, 132, 237},
                     {{374, 238, F}, {372, 180, F}, {360, 180, F}, {376, 180, F}}},
        CylinderCase{"Divider240",
                     240,
                     Divider{390, 145, 250},
                     {{388, 180, U}, {360, 180, U}, {392, 180, F}, {500, 180, F}, {390, 251, B}}},
        // Double precision: down to (430, 258), one pixel past the bottom arc at 257.
        CylinderCase{"Divider270",
                     270,
                     Divider{430, 153, 258},
                     {{430, 152, D}, {430, 259, B}, {428, 180, U}, {432, 180, F}}},
        // Double precision: the exact cosine product 40 puts the divider at x = 470, not 469.
        CylinderCase{"Divider300",
                     300,
                     Divider{470, 145, 250},
                     {{469, 180, U}, {468, 180, U}, {471, 180, F}, {472, 180, F}, {470, 251, B}}},
        // The shared radius ends on the rim at (492, 130), the divider starts at (492, 135):
        // the rows between join the two parts, and the whole side ends free.
        CylinderCase{"Divider321",
                     321,
                     Divider{492, 135, 240},
                     {{492, 130, D},
                      {492, 132, F},
                      {492, 134, F},
                      {490, 180, F},
                      {360, 180, F},
                      {494, 180, F},
                      {492, 241, B}}},
        // The upper end lies one row below the rim in its own column, but the rim's pixel at
        // (504, 113) closes the left part off: the gap pixel joins only the right part.
        CylinderCase{"Divider341",
                     341,
                     Divider{505, 114, 219},
                     {{505, 113, F}, {503, 180, U}, {360, 180, U}, {507, 180, F}, {505, 220, B}}},
        // 348 to 350: the right seed lies on the right edge, and column 509 keeps the background.
        CylinderCase{"Divider348",
                     348,
                     Divider{508, 104, 209},
                     {{506, 180, U}, {360, 180, U}, {509, 120, B}, {509, 180, B}, {509, 200, B}}},
        CylinderCase{"Divider350",
                     350,
                     Divider{508, 101, 206},
                     {{506, 180, U}, {360, 180, U}, {509, 120, B}, {509, 180, B}, {509, 200, B}}},
        // The divider stands next to the right edge: only the left fill is made, and none from
        // (511, 180), outside the cylinder.
        CylinderCase{"LastDivider",
                     354,
                     Divider{509, 96, 201},
                     {{507, 180, U}, {360, 180, U}, {511, 180, B}, {600, 180, B}, {639, 349, B}}},
        // A free wedge of 5 degrees remains on top, but the side is used.
        CylinderCase{"JustAboveTheDivider",
                     355,
                     {},
                     {{486, 92, F}, {355, 180, U}, {430, 180, U}, {505, 180, U}}},
        // Full: the used slice is the whole top with its radius; no free slice.
        CylinderCase{"Full",
                     360,
                     {},
                     {{470, 90, D},
                      {509, 90, D},
                      {430, 60, U},
                      {430, 120, U},
                      {355, 180, U},
                      {430, 180, U},
                      {505, 180, U}}}),
    [](const auto& p) { return std::string(p.param.name); });

// In the mono scheme the slices and the side show the used LineFill and the free CloseDotFill.
// Where the side is one region (321 degrees), the free fill's seed falls on a light grey stripe
// of the used pattern, which is the border colour, so the free fill does nothing.
TEST(DiskCylinderMono, SideShowsThePatterns) {
  // clang-format off
  const std::vector<std::string> line_fill = {
      "77777777",
      "77777777",
      "........",
      "........",
      "77777777",
      "77777777",
      "........",
      "........",
  };
  const std::vector<std::string> close_dots = {
      "7...7...",
      "........",
      "..7...7.",
      "........",
      "7...7...",
      "........",
      "..7...7.",
      "........",
  };
  // clang-format on
  struct {
    int theta;
    int x;
    const std::vector<std::string>& pattern;
  } patches[] = {
      {270, 400, line_fill},
      {270, 448, close_dots},
      {321, 472, line_fill},
      {321, 496, line_fill},
  };
  for (const auto& p : patches) {
    SCOPED_TRACE(std::to_string(p.theta) + " degrees, x " + std::to_string(p.x));
    ScriptedHost host = DriveOfDegrees(p.theta);
    const Surface screen = ChartScreen(host, "/m");
    EXPECT_TRUE(RegionIs(screen, p.x, 176, p.pattern));
  }
}

// Whether the divider closes the side off between the rim and the bottom arc depends on the
// rim's and the bottom arc's pixels in the divider's column, one pixel either way: with the
// nearest chain the divider seals the side at these angles and leaves it one region at the
// others. Split: left of the divider in the used style, right of it in the free style (each
// untouched where its seed lies on an edge). One region: the free fill covers the used one in
// the standard scheme; in mono its seed lies on a used stripe, so the used pattern stays alone.
enum class Side { Split, OneRegion };

struct SideRange {
  int from, to;
  Side side;
};

constexpr SideRange kDividerSides[] = {
    {192, 223, Side::Split},     {224, 225, Side::OneRegion}, {226, 245, Side::Split},
    {246, 246, Side::OneRegion}, {247, 247, Side::Split},     {248, 249, Side::OneRegion},
    {250, 293, Side::Split},     {294, 294, Side::OneRegion}, {295, 314, Side::Split},
    {315, 316, Side::OneRegion}, {317, 320, Side::Split},     {321, 330, Side::OneRegion},
    {331, 354, Side::Split},
};

// The pixel a fill style gives (x, y): the pattern's bit there in the fill colour, else colour 0.
uint8_t StylePixel(uint8_t pattern, uint8_t color, int x, int y) {
  static const std::map<uint8_t, std::array<uint8_t, 8>> kRows = {
      {SolidFill, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {LineFill, {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}},
      {CloseDotFill, {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}},
  };
  const uint8_t row = kRows.at(pattern)[static_cast<size_t>(y % 8)];
  return (row >> (7 - x % 8)) & 1 ? color : 0;
}

// The first pixel of the side's band, rows 160 to 190 between the side edges, that does not show
// what `side` leaves there; the divider's own column is left out.
::testing::AssertionResult SideShows(const Surface& screen, const ColorScheme& scheme,
                                     int divider_x, Side side) {
  const bool left_filled = divider_x - 2 > 350;
  const bool right_filled = divider_x + 2 < 510;
  for (int y = 160; y <= 190; ++y) {
    for (int x = 351; x <= 509; ++x) {
      if (x == divider_x) continue;
      const uint8_t used = StylePixel(scheme.UsedPiePattern, scheme.UsedPieColor, x, y);
      const uint8_t free = StylePixel(scheme.FreePiePattern, scheme.FreePieColor, x, y);
      uint8_t expected = 0;
      if (side == Side::OneRegion) {
        // The free fill repaints the region unless its seed already has the border colour.
        const bool free_fill_runs = StylePixel(scheme.UsedPiePattern, scheme.UsedPieColor,
                                               divider_x + 2, 180) != scheme.DrawColor;
        expected = free_fill_runs ? free : used;
      } else if (x < divider_x) {
        expected = left_filled ? used : 0;
      } else {
        expected = right_filled ? free : 0;
      }
      if (screen.At(x, y) != expected) {
        return ::testing::AssertionFailure()
               << "(" << x << ", " << y << ") is " << int{screen.At(x, y)} << ", expected "
               << int{expected} << "; divider at x " << divider_x << "\n"
               << RegionText(screen, x - 4, y - 2, 9, 5);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(DividerSide, SplitOrOneRegionInBothSchemes) {
  for (const SideRange& range : kDividerSides) {
    for (int theta = range.from; theta <= range.to; ++theta) {
      SCOPED_TRACE(std::to_string(theta) + " degrees");
      ScriptedHost standard_host = DriveOfDegrees(theta);
      const Surface standard = ChartScreen(standard_host);
      ASSERT_EQ(Figures.UsedDegrees, theta);
      // The divider is the one outline on the seed row; mono draws the same outlines.
      int divider_x = -1;
      for (int x = 351; x <= 509; ++x) {
        if (standard.At(x, 180) == StandardScheme.DrawColor) divider_x = x;
      }
      ASSERT_NE(divider_x, -1);
      ScriptedHost mono_host = DriveOfDegrees(theta);
      const Surface mono = ChartScreen(mono_host, "/m");
      EXPECT_TRUE(SideShows(standard, StandardScheme, divider_x, range.side)) << "standard";
      EXPECT_TRUE(SideShows(mono, MonoScheme, divider_x, range.side)) << "mono";
    }
  }
}

}  // namespace
}  // namespace murvex::testing
