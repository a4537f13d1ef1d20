/*
 * Settles the driver and mode in two shared variables, which OpenChartScreen then hands to
 * InitGraph.
 */
#include "chart/chart_screen.h"

#include "flow/color_scheme.h"
#include "platform/graph/graph.h"

namespace murvex {

int16_t GraphDriver = Detect;
int16_t GraphMode = 0;

void ChooseGraphMode() {
  DetectGraph(GraphDriver, GraphMode);
  if (GraphDriver == VGA) {
    GraphMode = VGAMed;  // 640 x 350 rather than the VGA's 640 x 480
  } else {
    GraphDriver = EGA;
    GraphMode = EGAHi;
  }
}

void OpenChartScreen() {
  InitGraph(GraphDriver, GraphMode, "C:\\");
  // Resets the drawing settings, so the scheme's colours have to follow it.
  GraphDefaults();
  SetBkColor(Scheme.BackgroundColor);
  SetColor(Scheme.DrawColor);
}

}  // namespace murvex
