#include "chart/chart_redraw.h"

#include "chart/capacity_bars.h"
#include "chart/disk_cylinder.h"
#include "chart/labels.h"
#include "flow/color_scheme.h"
#include "platform/graph/graph.h"

namespace murvex {

namespace {

// The clock line's rows, and the columns of the widest rectangle it erases.
constexpr int kClockTop = 270;
constexpr int kClockBottom = 290;
constexpr int kClockRight = 235;
// The lowest row the chart draws on: the free legend's swatch.
constexpr int kChartBottom = 308;

}  // namespace

void RedrawChart() {
  // Colour 0, as a freshly opened screen is: the faces are flood filled up to outlines, and a
  // fill seeded on a blank screen must find the same blank around it. Pixels already blank are
  // left untouched, so a view sends only what differs when the drawing is done.
  SetFillStyle(EmptyFill, 0);
  Bar(0, 0, 639, kClockTop - 1);
  Bar(kClockRight + 1, kClockTop, 639, kClockBottom);
  Bar(0, kClockBottom + 1, 639, kChartBottom);
  SetColor(Scheme.DrawColor);
  DrawCapacityBars();
  DrawDiskCylinder();
  DrawLabels();
}

}  // namespace murvex
