// PieSlice and Arc: ry = radius * 7750 div 10000, the angle reductions, the end points by the
// truncated cosine and sine, and arcs that close the regions they bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/graph/current_surface.h"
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

// How far a pixel lies from the ideal ellipse: along its column where the curve's slope there is
// at most 1 in size, along its row where the curve is steeper.
double OffCurve(const Ellipse& e, Point p) {
  const double dx = std::abs(p.x - e.cx);
  const double dy = std::abs(p.y - e.cy);
  const double rx = e.rx;
  const double ry = e.ry;
  if (dx * dx * (rx * rx + ry * ry) <= rx * rx * rx * rx) {
    return std::abs(dy - ry * std::sqrt(1.0 - dx * dx / (rx * rx)));
  }
  return std::abs(dx - rx * std::sqrt(std::max(0.0, 1.0 - dy * dy / (ry * ry))));
}

std::string Where(Point p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

// The whole ellipse: closed, every pixel the nearest in its column (row, where steep), the mirror
// image of itself about both axes, and one pixel in each column of the flat part of a quarter
// and in each row of the steep part. Among these radii, 3, 11 and 686 meet the quarter's two
// parts at an inner corner, and many leave a gap between them that the chain must close.
TEST(EllipseChain, IsTheClosedMirroredChainOfNearestPixels) {
  std::vector<int> radii = {1000, 20000, 65535};
  for (int radius = 2; radius <= 300; ++radius) radii.push_back(radius);
  radii.push_back(686);
  for (const int radius : radii) {
    SCOPED_TRACE("radius " + std::to_string(radius));
    const Ellipse e = EllipseOf(0, 0, static_cast<uint16_t>(radius));
    const std::vector<Point> chain = EllipseChain(e);
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(chain.front(), (Point{e.rx, 0}));
    std::set<std::pair<int, int>> pixels;
    for (size_t i = 0; i < chain.size(); ++i) {
      const Point p = chain[i];
      const Point next = chain[(i + 1) % chain.size()];
      ASSERT_TRUE(std::abs(next.x - p.x) <= 1 && std::abs(next.y - p.y) <= 1)
          << "gap after " << Where(p);
      ASSERT_LE(OffCurve(e, p), 0.5) << Where(p);
      pixels.insert({p.x, p.y});
    }
    const double rx = e.rx, ry = e.ry;
    const auto flat_column = [&](int x) {
      return static_cast<double>(x) * x * (rx * rx + ry * ry) <= rx * rx * rx * rx;
    };
    const auto steep_row = [&](int y) {
      return static_cast<double>(y) * y * (rx * rx + ry * ry) < ry * ry * ry * ry;
    };
    // In the upper right quarter (y counted downward on the screen): each flat column holds its
    // nearest pixel alone; each steep row holds its nearest pixel and, in steep columns, no other.
    // A flat column's pixel may share a steep row near 45 degrees.
    std::map<int, int> in_column;
    std::map<int, std::vector<int>> steep_columns_in_row;
    for (const auto& [x, y] : pixels) {
      ASSERT_TRUE(pixels.count({-x, y}) && pixels.count({x, -y}))
          << "no mirror of " << x << ", " << y;
      if (x < 0 || y > 0) continue;
      ++in_column[x];
      if (!flat_column(x)) steep_columns_in_row[-y].push_back(x);
    }
    for (int x = 0; flat_column(x); ++x) {
      const int nearest = static_cast<int>(
          std::lround(ry * std::sqrt(1.0 - static_cast<double>(x) * x / (rx * rx))));
      EXPECT_TRUE(pixels.count({x, -nearest})) << "column " << x;
      EXPECT_EQ(in_column[x], 1) << "column " << x;
    }
    for (int y = 0; steep_row(y); ++y) {
      const int nearest = static_cast<int>(
          std::lround(rx * std::sqrt(1.0 - static_cast<double>(y) * y / (ry * ry))));
      EXPECT_TRUE(pixels.count({nearest, -y})) << "row " << y;
      for (const int x : steep_columns_in_row[y]) EXPECT_EQ(x, nearest) << "row " << y;
    }
  }
}

// Every arc the chart draws (the used and the free slice of the top face for each whole angle,
// and the bottom arc) holds the nearest pixels between the formula's two end points, which
// stay as the formula puts them.
TEST(ArcChain, ChartArcsHoldTheNearestPixelsBetweenTheFormulaEnds) {
  const Ellipse top = EllipseOf(430, 90, 80);
  const Ellipse bottom = EllipseOf(430, 195, 80);
  std::vector<std::pair<Ellipse, AngleSpan>> arcs = {{bottom, {180, 360}}};
  for (int angle = 1; angle < 360; ++angle) {
    arcs.push_back({top, {0, angle}});
    arcs.push_back({top, {angle, 360}});
  }
  for (const auto& [e, span] : arcs) {
    SCOPED_TRACE("centre y " + std::to_string(e.cy) + ", " + std::to_string(span.start) + " to " +
                 std::to_string(span.end));
    const std::vector<Point> chain = ArcChain(e, span);
    ASSERT_GE(chain.size(), 2u);
    EXPECT_EQ(chain.front(), PointAt(e, span.start));
    EXPECT_EQ(chain.back(), PointAt(e, span.end));
    for (size_t i = 1; i + 1 < chain.size(); ++i) {
      ASSERT_LE(OffCurve(e, chain[i]), 0.5) << Where(chain[i]);
    }
  }
}

// Pixels that decide the chart: in column 487 the curve lies 43.504 px from the centre row, so
// the nearest pixels are y 134 on the rim and y 239 on the bottom arc; (357, 114) and (503, 66)
// lie 0.67 px off the top face's curve. At 60 degrees the formula's end point (470, 37) is kept
// although the curve's nearest pixel in that column is y 36.
TEST(ArcChain, ChartPixelsOnAndOffTheArcs) {
  struct Case {
    int centre_y;
    AngleSpan span;
    Point pixel;
    bool on_arc;
  };
  for (const Case& c :
       {Case{90, {0, 360}, {487, 134}, true}, Case{90, {0, 360}, {487, 133}, false},
        Case{195, {180, 360}, {487, 239}, true}, Case{195, {180, 360}, {487, 238}, false},
        Case{90, {0, 360}, {357, 114}, false}, Case{90, {0, 360}, {503, 66}, false},
        Case{90, {0, 60}, {470, 37}, true}, Case{90, {0, 360}, {470, 36}, true},
        Case{90, {0, 360}, {470, 37}, false}}) {
    const std::vector<Point> chain = ArcChain(EllipseOf(430, c.centre_y, 80), c.span);
    const bool found = std::find(chain.begin(), chain.end(), c.pixel) != chain.end();
    EXPECT_EQ(found, c.on_arc) << Where(c.pixel) << " on the arc of centre y " << c.centre_y
                               << " from " << c.span.start << " to " << c.span.end;
  }
}

}  // namespace
}  // namespace murvex::testing
