// PieSlice and Arc: ry = radius * 7750 div 10000, the angle reductions, the end points by the
// truncated cosine and sine, and arcs that close the regions they bound.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/graph/ellipse.h"
#include "platform/graph/graph.h"
#include "platform/graph/graph_fixture.h"

namespace murvex::testing {
namespace {

constexpr int kX = 320;
constexpr int kY = 175;

class EllipseTest : public GraphTest {
 protected:
  // The screen after one slice, for comparing slices.
  static std::vector<uint8_t> SliceScreen(uint16_t start, uint16_t end) {
    FreshScreen();
    SetColor(White);
    SetFillStyle(SolidFill, Red);
    PieSlice(kX, kY, start, end, 80);
    const auto& pixels = CurrentSurface().pixels;
    return {pixels.begin(), pixels.end()};
  }
};

TEST_F(EllipseTest, ArcPassesThroughTheFourAxisPoints) {
  SetColor(Yellow);
  Arc(kX, kY, 0, 360, 80);
  for (const auto [x, y] : std::array<std::array<int, 2>, 4>{
           {{kX + 80, kY}, {kX, kY - 62}, {kX - 80, kY}, {kX, kY + 62}}}) {
    EXPECT_EQ(CurrentSurface().At(x, y), Yellow) << "(" << x << ", " << y << ")";
  }
  // Nothing beyond them.
  EXPECT_EQ(CurrentSurface().At(kX + 81, kY), Black);
  EXPECT_EQ(CurrentSurface().At(kX, kY - 63), Black);
  EXPECT_EQ(CurrentSurface().At(kX - 81, kY), Black);
  EXPECT_EQ(CurrentSurface().At(kX, kY + 63), Black);
}

// The end points come from cosine and sine truncated to 1/32768 and then floored: at 45 degrees
// 80 * 23170/32768 = 56.57 and 62 * 23170/32768 = 43.84 give (x + 56, y - 43), where rounding
// would give (x + 57, y - 44); at 135 degrees the cosine is negative and floor(-56.57) = -57.
TEST_F(EllipseTest, EndPointsFollowTheTruncatedRule) {
  struct Ends {
    uint16_t start, end;
    int start_dx, start_dy, end_dx, end_dy;
  };
  for (const Ends& e : {Ends{45, 46, 56, -43, 55, -44}, Ends{134, 135, -56, -44, -57, -43}}) {
    FreshScreen();
    SetColor(Yellow);
    Arc(kX, kY, e.start, e.end, 80);
    EXPECT_EQ(CurrentSurface().At(kX + e.start_dx, kY + e.start_dy), Yellow) << e.start;
    EXPECT_EQ(CurrentSurface().At(kX + e.end_dx, kY + e.end_dy), Yellow) << e.end;
  }
  FreshScreen();
  SetColor(Yellow);
  Arc(kX, kY, 45, 46, 80);
  EXPECT_EQ(CurrentSurface().At(kX + 57, kY - 44), Black);
}

TEST_F(EllipseTest, LowerHalfArcRunsFromLeftThroughBottomToRight) {
  SetColor(Yellow);
  Arc(kX, kY, 180, 360, 80);
  EXPECT_EQ(CurrentSurface().At(kX - 80, kY), Yellow);
  EXPECT_EQ(CurrentSurface().At(kX, kY + 62), Yellow);
  EXPECT_EQ(CurrentSurface().At(kX + 80, kY), Yellow);
  for (int y = 0; y < kY; ++y) {
    for (int x = 0; x < 640; ++x) ASSERT_EQ(CurrentSurface().At(x, y), Black) << x << ", " << y;
  }
}

TEST_F(EllipseTest, ArcWithEqualAnglesDrawsNothing) {
  const uint64_t before = CurrentSurface().version;
  Arc(kX, kY, 90, 90, 80);
  Arc(kX, kY, 0, 0, 80);
  EXPECT_EQ(CurrentSurface().version, before);
}

// 0-360 and 360-360 are the full ellipse with one radius line to (x + rx, y); 0-0 and 90-90 set
// only the centre.
TEST_F(EllipseTest, FullAndEmptySlices) {
  const std::vector<uint8_t> full = SliceScreen(0, 360);
  EXPECT_EQ(SliceScreen(360, 360), full);
  EXPECT_EQ(full[kY * 640 + kX + 40], White);  // on the radius
  EXPECT_EQ(full[(kY - 1) * 640 + kX + 40], Red);
  EXPECT_EQ(full[(kY + 1) * 640 + kX + 40], Red);
  EXPECT_EQ(full[kY * 640 + kX - 40], Red);  // no radius to the left

  for (const uint16_t angle : {uint16_t{0}, uint16_t{90}}) {
    SliceScreen(angle, angle);
    EXPECT_EQ(CountColor(White), 1) << angle;
    EXPECT_EQ(CountColor(Red), 0) << angle;
    EXPECT_EQ(CurrentSurface().At(kX, kY), White) << angle;
  }
}

struct ReductionCase {
  uint16_t start, end;            // as called
  uint16_t same_start, same_end;  // a call that must draw the same
};

class AngleReduction : public EllipseTest, public ::testing::WithParamInterface<ReductionCase> {};

TEST_P(AngleReduction, DrawsTheReducedSlice) {
  const ReductionCase& c = GetParam();
  EXPECT_EQ(SliceScreen(c.start, c.end), SliceScreen(c.same_start, c.same_end));
}

INSTANTIATE_TEST_SUITE_P(Angles, AngleReduction,
                         ::testing::Values(ReductionCase{270, 90, 90, 270},  // start above end
                                           ReductionCase{300, 30, 30, 300},
                                           ReductionCase{400, 500, 40, 140},  // above 360
                                           ReductionCase{10, 720, 0, 10},     // end 720 is 0
                                           ReductionCase{725, 360, 5, 360},
                                           ReductionCase{360, 90, 0, 90}),
                         [](const auto& info) {
                           return std::to_string(info.param.start) + "To" +
                                  std::to_string(info.param.end);
                         });

// The slice 0-90 fills the upper right quarter only.
TEST_F(EllipseTest, QuarterSliceFillsItsQuarter) {
  SliceScreen(0, 90);
  EXPECT_EQ(CurrentSurface().At(kX + 30, kY - 20), Red);
  EXPECT_EQ(CurrentSurface().At(kX - 30, kY - 20), Black);
  EXPECT_EQ(CurrentSurface().At(kX + 30, kY + 20), Black);
  EXPECT_EQ(CurrentSurface().At(kX, kY - 30), White);  // the radius to 90 degrees
  EXPECT_EQ(CurrentSurface().At(kX + 30, kY), White);  // the radius to 0 degrees
}

// A slice fills up to its outline: no pixel between the fill and the outline keeps the old colour.
TEST_F(EllipseTest, FillMeetsTheOutline) {
  SetFillStyle(SolidFill, Blue);
  Bar(0, 0, 639, 349);
  SetColor(White);
  SetFillStyle(SolidFill, Red);
  PieSlice(kX, kY, 0, 360, 80);
  SetFillStyle(SolidFill, Green);
  FloodFill(0, 0, White);  // everything outside the outline
  EXPECT_EQ(CountColor(Blue), 0);
}

// A huge radius is bounded work: the screen lies inside the ellipse and is filled.
TEST_F(EllipseTest, HugeRadiusFillsTheScreen) {
  SetFillStyle(SolidFill, Red);
  PieSlice(kX, kY, 0, 360, 65535);
  EXPECT_EQ(CountColor(Red), 640 * 350 - 320);  // all but the radius line to the right
}

// For every whole angle, the used slice (0 to a) and the free slice (a to 360) of the chart's
// top face, with the front of the cylinder below, are closed: flood fills from seeds inside each
// never reach a pixel outside the ellipse, and the side's fill never enters the top face.
TEST_F(EllipseTest, SlicesAndSideNeverLeak) {
  constexpr int kCx = 430, kTop = 90, kBottom = 195;
  // The outline lies within a pixel of the ideal ellipse.
  const auto within = [&](int x, int y, double rx, double ry) {
    const double dx = (x - kCx) / rx;
    const double dy = (y - kTop) / ry;
    return dx * dx + dy * dy <= 1.0;
  };
  for (int angle = 0; angle <= 360; ++angle) {
    FreshScreen();
    SetColor(LightGray);
    SetFillStyle(EmptyFill, Black);
    PieSlice(kCx, kTop, 0, static_cast<uint16_t>(angle), 80);
    Arc(kCx, kBottom, 180, 360, 80);
    if (angle < 360) PieSlice(kCx, kTop, static_cast<uint16_t>(angle), 360, 80);
    Line(350, kTop, 350, kBottom);
    Line(510, kTop, 510, kBottom);

    const auto seed = [&](double middle) {
      const double t = middle * std::numbers::pi / 180.0;
      return std::array<int, 2>{kCx + static_cast<int>(std::lround(48 * std::cos(t))),
                                kTop - static_cast<int>(std::lround(37 * std::sin(t)))};
    };
    const auto used = seed(angle / 2.0);
    const auto free = seed((angle + 360) / 2.0);
    SetFillStyle(SolidFill, Red);
    FloodFill(used[0], used[1], LightGray);
    SetFillStyle(SolidFill, Green);
    FloodFill(free[0], free[1], LightGray);
    SetFillStyle(SolidFill, Blue);
    FloodFill(430, 180, LightGray);

    for (int y = 0; y < 350; ++y) {
      for (int x = 0; x < 640; ++x) {
        const uint8_t color = CurrentSurface().At(x, y);
        if (color == Red || color == Green) {
          ASSERT_TRUE(within(x, y, 81, 63))
              << "angle " << angle << ": slice fill leaked to (" << x << ", " << y << ")";
        } else if (color == Blue) {
          ASSERT_FALSE(within(x, y, 79, 61))
              << "angle " << angle << ": side fill entered the top face at (" << x << ", " << y
              << ")";
          ASSERT_TRUE(x > 350 && x < 510 && y < kBottom + 63)
              << "angle " << angle << ": side fill leaked to (" << x << ", " << y << ")";
        }
      }
    }
  }
}

// An arc is a chain from the rule's start point to its end point, each pixel touching the next.
// At large radii the truncated cosine and sine put the end points pixels away from the ideal
// curve, and the chain must still reach them without a gap.
TEST(ArcChain, TouchesAllTheWayAndEndsAtTheRulePoints) {
  struct Case {
    uint16_t radius;
    AngleSpan span;
  };
  for (const Case& c :
       {Case{1, {0, 360}}, Case{80, {0, 360}}, Case{80, {191, 192}}, Case{1000, {10, 200}},
        Case{65535, {0, 360}}, Case{65535, {33, 57}}, Case{40000, {271, 359}}}) {
    SCOPED_TRACE("radius " + std::to_string(c.radius) + ", " + std::to_string(c.span.start) +
                 " to " + std::to_string(c.span.end));
    const Ellipse ellipse = EllipseOf(0, 0, c.radius);
    const std::vector<Point> chain = ArcChain(ellipse, c.span);
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(chain.front(), PointAt(ellipse, c.span.start));
    EXPECT_EQ(chain.back(), PointAt(ellipse, c.span.end));
    for (size_t i = 1; i < chain.size(); ++i) {
      ASSERT_LE(std::abs(chain[i].x - chain[i - 1].x), 1) << "gap after pixel " << i - 1;
      ASSERT_LE(std::abs(chain[i].y - chain[i - 1].y), 1) << "gap after pixel " << i - 1;
    }
  }
}

}  // namespace
}  // namespace murvex::testing
