#include "flow/main_sequence.h"

#include "chart/capacity_bars.h"
#include "chart/chart_screen.h"
#include "chart/disk_cylinder.h"
#include "chart/labels.h"
#include "clock/date_line.h"
#include "clock/live_clock.h"
#include "disk/chart_figures.h"
#include "disk/disk_figures.h"
#include "disk/disk_query.h"
#include "flow/color_scheme.h"
#include "flow/command_line.h"
#include "flow/drive_watch.h"
#include "flow/time_report.h"
#include "flow/wait_for_key.h"
#include "platform/graph/graph.h"

namespace murvex {

void RunMainSequence() {
  RegisterBGIdriver(&EgaVgaDriver);
  RecordStartTime();
  DriveNumber = 0;
  InstallScheme(StandardScheme);
  ParseCommandLine();
  ResetClockState();
  ResetWatchState();
  BuildDateLine();
  ChooseGraphMode();
  QueryDisk();
  ComputeChartFigures();
  OpenChartScreen();
  DrawCapacityBars();
  DrawDiskCylinder();
  DrawLabels();
  TellLabelsPlainly();
  // With --watch the chart is drawn anew as its drive fills or empties, so that a person can follow
  // a copy or a download on it without losing the picture; without, nothing here runs.
  StartWatch();
  WaitForKey();
  ReportTimeSpent();  // ends the program: nothing may follow
}

}  // namespace murvex
