// The chart, the drive table and the JSON listing show one set of figures for one answer of the
// free-space service, counts at and beyond 64 bits included.
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>

#include "disk/disk_figures.h"
#include "platform/drives/drive_listing.h"
#include "support/program_run.h"

namespace murvex::testing {
namespace {

constexpr uint64_t kAllOnes = UINT64_MAX;

struct AgreeCase {
  const char* name;
  DiskAnswer answer;
  std::string total, free, used;  // as all three show them
  unsigned used_percent;
};

// The words of the table's line for drive A (its last, the reserved bytes, unknown here).
std::vector<std::string> LineOfA(const std::string& listing) {
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    if (!fields.empty() && fields[0] == "A:") return fields;
  }
  return {};
}

TEST(FiguresAgree, TheChartTheTableAndTheJsonShowTheSameCounts) {
  const AgreeCase cases[] = {
      {"Example", Drive(1457664, 1213952), "1457664", "1213952", "243712", 17},
      {"TwoToThe63", Drive(uint64_t{1} << 63, uint64_t{1} << 62), "9223372036854775808",
       "4611686018427387904", "4611686018427387904", 50},
      // The largest count, half of it free: 50 % everywhere, not "Free 100%" on the chart.
      {"TwoToThe64LessOneHalfFree", Drive(kAllOnes, uint64_t{1} << 63), "18446744073709551615",
       "9223372036854775808", "9223372036854775807", 50},
      // 2^12 x (2^64 - 1) bytes with 2^74 free: shown as 2^64 - 1 bytes, the free bytes scaled
      // by the same 1 / 2^12, which makes 2^62.
      {"BeyondSixtyFourBits",
       DiskAnswer{.SectorsPerCluster = 1,
                  .FreeClusters = uint64_t{1} << 62,
                  .BytesPerSector = 4096,
                  .TotalClusters = kAllOnes},
       "18446744073709551615", "4611686018427387904", "13835058055282163711", 75},
  };
  for (const AgreeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHost host = ExampleHost();
    host.disks[1] = c.answer;
    ASSERT_EQ(RunMurvex(host, "a:").exit_code, 0);
    EXPECT_EQ(Figures.TotalDigits, c.total);
    EXPECT_EQ(Figures.FreeDigits, c.free);
    EXPECT_EQ(Figures.UsedDigits, c.used);
    EXPECT_EQ(Figures.UsedPercent, c.used_percent);
    EXPECT_EQ(Figures.FreePercent, 100 - c.used_percent);

    const DriveTable table{{"", "/big", "", "", "", ""}};
    ScriptedHost listed;
    listed.disks[1] = c.answer;
    EXPECT_EQ(LineOfA(DriveListing(table, listed, {.exact_bytes = true})),
              (std::vector<std::string>{"A:", "/big", c.total, c.free,
                                        std::to_string(c.used_percent) + "%", "-"}));
    const auto json = nlohmann::json::parse(DriveListingJson(table, listed));
    EXPECT_EQ(json[1]["capacity"].dump(), c.total);
    EXPECT_EQ(json[1]["free"].dump(), c.free);
    EXPECT_EQ(json[1]["used"].dump(), c.used);
    EXPECT_EQ(json[1]["used_percent"], c.used_percent);
  }
}

}  // namespace
}  // namespace murvex::testing
