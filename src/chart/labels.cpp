#include "chart/labels.h"

#include <algorithm>
#include <string>

#include "clock/date_line.h"
#include "disk/disk_figures.h"
#include "flow/color_scheme.h"
#include "platform/console/text_console.h"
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

// The chart's texts, as DrawLabels draws them.
struct LabelTexts {
  std::string Total, FreePercent, UsedPercent, FreeSpace, UsedSpace;
};

LabelTexts Texts() {
  const DiskFigures& f = Figures;
  return LabelTexts{.Total = f.TotalDigits + " bytes",
                    .FreePercent = "Free " + f.FreePercentDigits + "%",
                    .UsedPercent = "Used " + f.UsedPercentDigits + "%",
                    .FreeSpace = "Free Space: " + RightJustified(f.FreeDigits) + " bytes",
                    .UsedSpace = "Used Space: " + RightJustified(f.UsedDigits) + " bytes"};
}

}  // namespace

void DrawLabels() {
  const LabelTexts texts = Texts();
  OutTextXY(30, 245, "Total Disk Space is:");
  OutTextXY(200, 245, texts.Total);
  OutTextXY(20, 260, DateLine);

  OutTextXY(175, 30, texts.FreePercent);
  OutTextXY(175, 180, texts.UsedPercent);

  const int shift = LegendShift(texts.FreeSpace, texts.UsedSpace);
  OutTextXY(415 - shift, 300, texts.FreeSpace);
  OutTextXY(415 - shift, 285, texts.UsedSpace);

  SetFillStyle(Scheme.FreePiePattern, Scheme.FreePieColor);
  Bar(390 - shift, 300, 405 - shift, 308);
  SetFillStyle(Scheme.UsedPiePattern, Scheme.UsedPieColor);
  Bar(390 - shift, 285, 405 - shift, 293);
}

void TellLabelsPlainly() {
  // The terminal cannot show the chart, so its figures come as lines, as its labels word them.
  if (GraphicsScreenSeen()) return;
  const LabelTexts texts = Texts();
  ShowPlainLines({"Total Disk Space is: " + texts.Total, texts.UsedSpace, texts.FreeSpace,
                  texts.FreePercent, texts.UsedPercent, DateLine});
}

}  // namespace murvex
