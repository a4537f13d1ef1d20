// The texts of the chart and the legend, drawn by the real main sequence: what each line says,
// where it stands, the right-justified counts, the swatches, and the legend moved left for counts
// too long for the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/color_scheme.h"
#include "support/program_run.h"
#include "support/surface_picture.h"

namespace murvex::testing {
namespace {

struct LabelsCase {
  const char* name;
  uint64_t total, free;
  bool free_rejected;  // the second query fails after the first succeeded: a free count of -1
  std::string total_text, free_percent, used_percent, free_line, used_line;
  int legend_x;  // where both legend lines begin; the swatches stand 25 pixels further left
};

class Labels : public ::testing::TestWithParam<LabelsCase> {};

TEST_P(Labels, WriteTheFiguresAndTheLegend) {
  const LabelsCase& c = GetParam();
  ScriptedHost host = ExampleHost();
  host.disks[0] = Drive(c.total, c.free);
  if (c.free_rejected) host.rejections_after_queries = 1;
  const Surface screen = ChartScreen(host);
  const uint8_t ink = StandardScheme.DrawColor;

  EXPECT_EQ(TextAt(screen, 30, 245, ink), "Total Disk Space is:");
  EXPECT_EQ(TextAt(screen, 200, 245, ink), c.total_text);
  EXPECT_EQ(TextAt(screen, 20, 260, ink), "Current Date: Wednesday, October 7, 2026");
  EXPECT_EQ(TextAt(screen, 175, 30, ink), c.free_percent);
  EXPECT_EQ(TextAt(screen, 175, 180, ink), c.used_percent);
  EXPECT_EQ(TextAt(screen, c.legend_x, 300, ink), c.free_line);
  EXPECT_EQ(TextAt(screen, c.legend_x, 285, ink), c.used_line);

  // The swatches: 16 x 9 pixels each, in the pie styles, with nothing around them.
  const int left = c.legend_x - 25;
  const Face used = FaceAt(screen, left + 8, 289);
  EXPECT_EQ(used.color, StandardScheme.UsedPieColor);
  EXPECT_EQ(used.box, (Box{left, 285, left + 15, 293}));
  EXPECT_EQ(used.pixels, 16 * 9);
  const Face free = FaceAt(screen, left + 8, 304);
  EXPECT_EQ(free.color, StandardScheme.FreePieColor);
  EXPECT_EQ(free.box, (Box{left, 300, left + 15, 308}));
  EXPECT_EQ(free.pixels, 16 * 9);
}

INSTANTIATE_TEST_SUITE_P(
    Drives, Labels,
    ::testing::Values(
        // The last digits of both counts stand at x = 567 to 574.
        LabelsCase{"Example", 1457664, 1213952, false, "1457664 bytes", "Free 83%", "Used 17%",
                   "Free Space:  1213952 bytes", "Used Space:   243712 bytes", 415},
        LabelsCase{"EmptyDisk", 1457664, 1457664, false, "1457664 bytes", "Free 100%", "Used 0%",
                   "Free Space:  1457664 bytes", "Used Space:        0 bytes", 415},
        LabelsCase{"FullDisk", 1457664, 0, false, "1457664 bytes", "Free 0%", "Used 100%",
                   "Free Space:        0 bytes", "Used Space:  1457664 bytes", 415},
        // Eight digits fill the field: no padding, a single blank after the colon.
        LabelsCase{"EightDigits", 40000000, 12345678, false, "40000000 bytes", "Free 31%",
                   "Used 69%", "Free Space: 12345678 bytes", "Used Space: 27654322 bytes", 415},
        LabelsCase{"NineDigits", 500000000, 123456789, false, "500000000 bytes", "Free 25%",
                   "Used 75%", "Free Space: 123456789 bytes", "Used Space: 376543211 bytes", 415},
        // A 10-digit count makes the longest line the layout has room for: x = 415 to 638.
        LabelsCase{"TenDigits", 1500000000, 123456789, false, "1500000000 bytes", "Free 8%",
                   "Used 92%", "Free Space: 123456789 bytes", "Used Space: 1376543211 bytes", 415},
        // A free count of -1 is padded like any two-character text.
        LabelsCase{"FreeCountRejected", 1457664, 1213952, true, "1457664 bytes", "Free 0%",
                   "Used 100%", "Free Space:       -1 bytes", "Used Space:  1457665 bytes", 415},
        // A 13-digit count makes a 31-character line: the legend moves 24 pixels left, so the
        // line still ends at x = 638.
        LabelsCase{"ThirteenDigits", 2000000000000, 500000000000, false, "2000000000000 bytes",
                   "Free 25%", "Used 75%", "Free Space: 500000000000 bytes",
                   "Used Space: 1500000000000 bytes", 391}),
    [](const auto& p) { return std::string(p.param.name); });

// The mono swatches show the pie patterns, anchored to the screen, in light grey on black.
TEST(LabelsMono, SwatchesShowThePiePatterns) {
  ScriptedHost host = ExampleHost();
  const Surface screen = ChartScreen(host, "/m");

  EXPECT_EQ(TextAt(screen, 415, 285, MonoScheme.DrawColor), "Used Space:   243712 bytes");
  // The used swatch, (390, 285) to (405, 293), with the pixels around it.
  // clang-format off
  EXPECT_TRUE(RegionIs(screen, 389, 284, {
      "..................",
      ".7777777777777777.",
      "..................",
      "..................",
      ".7777777777777777.",
      ".7777777777777777.",
      "..................",
      "..................",
      ".7777777777777777.",
      ".7777777777777777.",
      "..................",
  }));
  // clang-format on
  // The free swatch, (390, 300) to (405, 308).
  // clang-format off
  EXPECT_TRUE(RegionIs(screen, 389, 299, {
      "..................",
      "...7...7...7...7..",
      "..................",
      ".7...7...7...7....",
      "..................",
      "...7...7...7...7..",
      "..................",
      ".7...7...7...7....",
      "..................",
      "...7...7...7...7..",
      "..................",
  }));
  // clang-format on
}

}  // namespace
}  // namespace murvex::testing
