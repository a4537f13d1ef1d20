// --drives against a real file system mounted for the test.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <fstream>
#include <sstream>

#include "support/piped_process.h"
#include "support/private_mounts.h"

namespace murvex::testing {
namespace {

// The words of the listing's line for `drive` ("D:"); empty when there is none.
std::vector<std::string> LineOf(const std::string& listing, const std::string& drive) {
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    if (!fields.empty() && fields[0] == drive) return fields;
  }
  return {};
}

TEST(DrivesListing, ReportsExactlyWhatStatvfsSaysOfAMappedTmpfs) {
  PrivateMount disk("tmpfs", "size=12m");
  if (!disk.Error().empty()) GTEST_SKIP() << "no tmpfs to list: " << disk.Error();
  std::ofstream(disk.Path() + "/filler") << std::string(3 << 20, 'x');
  struct statvfs status {};
  ASSERT_EQ(statvfs(disk.Path().c_str(), &status), 0);
  const uint64_t capacity = uint64_t{status.f_frsize} * status.f_blocks;
  const uint64_t free = uint64_t{status.f_frsize} * status.f_bavail;
  ASSERT_EQ(capacity, 12u << 20);

  PipedResult run = RunPiped({"--drive=d:" + disk.Path(), "--drives"});
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = 0}));
  std::vector<std::string> line = LineOf(run.output, "D:");
  ASSERT_EQ(line.size(), 5u) << run.output;
  EXPECT_EQ(line[1], disk.Path());
  EXPECT_EQ(line[2], std::to_string(capacity));
  EXPECT_EQ(line[3], std::to_string(free));
  EXPECT_EQ(line[4], std::to_string(((capacity - free) * 100 + capacity / 2) / capacity) + "%");
  EXPECT_EQ(LineOf(run.output, "C:").at(1), "/");
  EXPECT_EQ(LineOf(run.output, "A:"), (std::vector<std::string>{"A:", "-"}));
}

}  // namespace
}  // namespace murvex::testing
