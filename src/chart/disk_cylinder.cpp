#include "chart/disk_cylinder.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

#include "disk/disk_figures.h"
#include "flow/color_scheme.h"
#include "platform/graph/graph.h"

namespace murvex {

namespace {

constexpr int kCentreX = 430;
constexpr int kTopY = 90;
constexpr int kBottomY = 195;
constexpr uint16_t kRadius = 80;
constexpr int kLeftEdge = 350;
constexpr int kRightEdge = 510;
constexpr int kSeedRow = 180;

void UseUsedStyle() { SetFillStyle(Scheme.UsedPiePattern, Scheme.UsedPieColor); }
void UseFreeStyle() { SetFillStyle(Scheme.FreePiePattern, Scheme.FreePieColor); }

// DividerY starts from a circle of radius 80, deeper than the rim with its vertical radius of 62;
// with the lift of 17 pixels these corrections bring the divider's upper end to within a few
// pixels of the rim in its column (4 above to 6 below), so that it spans the side.
int32_t DividerCorrection(int32_t theta) {
  int32_t added = 0;
  if (theta > 292) added += 3;
  if (theta > 315) added += 5;
  if (theta > 320) added += 4;
  if (theta > 340) added += 3;
  if (theta < 250) added += 3;
  if (theta < 225) added += 5;
  if (theta < 210) added += 4;
  if (theta < 200) added += 4;
  return added;
}

// A side fill is made only from a seed strictly between the side edges.
void FillSideFrom(int seed_x) {
  if (seed_x > kLeftEdge && seed_x < kRightEdge) FloodFill(seed_x, kSeedRow, Scheme.DrawColor);
}

// Double-precision trigonometry, truncated toward zero: at 210, 270 and 300 degrees this gives the
// exact whole products that a 40-bit real type misses by a hair.
int32_t TruncatedRadius(double (*trig)(double), int32_t theta) {
  const double radians = static_cast<double>(theta) * std::numbers::pi / 180.0;
  return static_cast<int32_t>(trig(radians) * kRadius);
}

void DrawDivider(int32_t theta) {
  const int32_t DividerX = kCentreX + TruncatedRadius(std::cos, theta);
  int32_t DividerY = kTopY + std::abs(TruncatedRadius(std::sin, theta));
  DividerY += DividerCorrection(theta);
  Line(DividerX, DividerY - 17, DividerX, DividerY + 88);
  UseUsedStyle();
  FillSideFrom(DividerX - 2);
  UseFreeStyle();
  FillSideFrom(DividerX + 2);
}

}  // namespace

void DrawDiskCylinder() {
  const auto theta = static_cast<int32_t>(Figures.UsedDegrees);
  const auto angle = static_cast<uint16_t>(theta);

  UseUsedStyle();
  PieSlice(kCentreX, kTopY, 0, angle, kRadius);
  UseFreeStyle();
  Arc(kCentreX, kBottomY, 180, 360, kRadius);
  if (theta < 360) PieSlice(kCentreX, kTopY, angle, 360, kRadius);
  Line(kLeftEdge, kTopY, kLeftEdge, kBottomY);
  Line(kRightEdge, kTopY, kRightEdge, kBottomY);

  if (theta > 191 && theta < 355) {
    DrawDivider(theta);
  } else if (theta > 354) {
    UseUsedStyle();
    FloodFill(kCentreX, kSeedRow, Scheme.DrawColor);
  } else {
    UseFreeStyle();
    FloodFill(kCentreX, kSeedRow, Scheme.DrawColor);
  }
}

}  // namespace murvex
