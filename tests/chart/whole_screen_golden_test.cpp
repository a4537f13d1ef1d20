// The whole chart screen as the snapshot writes it, compared pixel for pixel with golden PNGs
// that were looked at by eye. The date and the time are fixed, so the images are stable.
//
// To rewrite the goldens after an intended change of the picture:
//   MURVEX_UPDATE_GOLDEN=1 ctest --test-dir build -R WholeScreen
// then look at tests/data/golden/*.png before committing them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/program_run.h"
#include "support/surface_picture.h"

namespace murvex::testing {
namespace {

struct GoldenCase {
  const char* name;  // also the golden's file name
  const char* tail;
  uint64_t total, free;
};

class WholeScreen : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(WholeScreen, MatchesItsGolden) {
  const GoldenCase& c = GetParam();
  ScriptedHost host = ExampleHost();
  host.disks[0] = Drive(c.total, c.free);
  // Started at 10:15:40 on Wednesday, 7 October 2026; the clock ticks once, to 10:15:41, and then
  // the key is pressed.
  host.clock_readings = {At(10, 15, 40), At(10, 15, 40), At(10, 15, 41), At(10, 15, 42)};
  host.keys = {{.after_reads = 2, .bytes = "x"}};
  // In the temporary directory, so that a run from the source tree leaves nothing there.
  const std::string snapshot =
      ::testing::TempDir() + "murvex-golden-" + std::to_string(getpid()) + "-" + c.name + ".png";

  ASSERT_EQ(RunMurvex(host, c.tail, nullptr, snapshot).exit_code, 0);

  const ::testing::AssertionResult matches = MatchesGolden(snapshot, c.name);
  EXPECT_TRUE(matches);
  // A differing image stays for a look; the failure names it.
  if (matches) std::remove(snapshot.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Charts, WholeScreen,
    ::testing::Values(GoldenCase{"example_standard", "", 1457664, 1213952},
                      GoldenCase{"example_mono", "/m", 1457664, 1213952},
                      GoldenCase{"empty_standard", "", 1457664, 1457664},
                      GoldenCase{"full_standard", "", 1457664, 0},
                      // Three quarters used: the divider stands in the middle of the side.
                      GoldenCase{"three_quarters_standard", "", 3600000, 900000},
                      GoldenCase{"three_quarters_mono", "/m", 3600000, 900000}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace murvex::testing
