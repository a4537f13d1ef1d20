/*
 * Writes the chart's text and legend from Figures, DateLine and Scheme, which must be filled
 * beforehand. Text takes the drawing colour already in force, while the swatches set their own
 * fill styles. Both legend lines are built before either is drawn, because the longer one decides
 * where both start.
 */
#include "chart/labels.h"

#include <algorithm>
#include <string>

#include "clock/date_line.h"
#include "disk/disk_figures.h"
#include "flow/color_scheme.h"
#include "platform/graph/graph.h"

namespace murvex {

namespace {

std::string RightJustified(const std::string& digits) {
  const size_t n = digits.size();
  // Three digits get five spaces in front; counts of eight or more pass whole.
  return n < 8 ? std::string(8 - n, ' ') + digits : digits;
}

// The layout has room for legend lines of 28 characters (10-digit counts), ending at x = 638.
// Longer counts move the whole legend left so that its longest line still ends there.
int LegendShift(const std::string& free_line, const std::string& used_line) {
  const auto longest = static_cast<int>(std::max(free_line.size(), used_line.size()));
  // An 11-digit count makes 12 + 11 + 6 = 29 characters, so the shift is 8: the line starts at 407
  // and ends at 407 + 232 - 1 = 638.
  return longest > 28 ? 8 * (longest - 28) : 0;
}

}  // namespace

void DrawLabels() {
  const DiskFigures& f = Figures;
  OutTextXY(30, 245, "Total Disk Space is:");
  const std::string TotalText = f.TotalDigits + " bytes";
  OutTextXY(200, 245, TotalText);
  OutTextXY(20, 260, DateLine);

  const std::string FreePercentText = "Free " + f.FreePercentDigits + "%";
  const std::string UsedPercentText = "Used " + f.UsedPercentDigits + "%";
  OutTextXY(175, 30, FreePercentText);
  OutTextXY(175, 180, UsedPercentText);

  const std::string FreeSpaceText = "Free Space: " + RightJustified(f.FreeDigits) + " bytes";
  const std::string UsedSpaceText = "Used Space: " + RightJustified(f.UsedDigits) + " bytes";
  const int shift = LegendShift(FreeSpaceText, UsedSpaceText);
  OutTextXY(415 - shift, 300, FreeSpaceText);
  OutTextXY(415 - shift, 285, UsedSpaceText);

  SetFillStyle(Scheme.FreePiePattern, Scheme.FreePieColor);
  // The swatches take the same shift as the text, which keeps the gap between x = 405 and 415.
  Bar(390 - shift, 300, 405 - shift, 308);
  SetFillStyle(Scheme.UsedPiePattern, Scheme.UsedPieColor);
  Bar(390 - shift, 285, 405 - shift, 293);
}

}  // namespace murvex
