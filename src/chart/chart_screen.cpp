#include "chart/chart_screen.h"

#include "flow/color_scheme.h"
#include "flow/command_line.h"
#include "platform/dos/beyond_dos.h"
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
  // A window says which drive its chart is of, as a person with several open tells them apart.
  SetGraphCaption(DriveName(static_cast<uint8_t>(DriveNumber & 0xFF)));
  InitGraph(GraphDriver, GraphMode, "C:\\");
  GraphDefaults();
  SetBkColor(Scheme.BackgroundColor);
  SetColor(Scheme.DrawColor);
}

}  // namespace murvex
