// --snapshot=- puts the image on standard output and the report on standard error; a snapshot
// into the terminal that shows the chart is refused before anything is shown.
#include <gtest/gtest.h>

#include "support/piped_process.h"
#include "support/pty_process.h"

namespace murvex::testing {
namespace {

using std::chrono::seconds;

TEST(SnapshotPathRun, DashIsTheImageOnStandardOutputAndTheReportOnStandardError) {
  PipedResult run = RunPiped({"--display=none", "--snapshot=-"}, "x");
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = 0}));
  EXPECT_TRUE(run.output.starts_with("\x89PNG\r\n\x1a\n")) << "no PNG on standard output";
  EXPECT_EQ(run.output.find("You were in MURVEX"), std::string::npos);
  EXPECT_NE(run.errors.find("You were in MURVEX for"), std::string::npos) << run.errors;
}

// With "-" the report and the chart go to standard error, here the same terminal as standard
// output; /dev/tty is the terminal the chart is shown on.
TEST(SnapshotPathRun, TheTerminalThatShowsTheChartIsRefused) {
  for (const char* path : {"--snapshot=-", "--snapshot=/dev/tty"}) {
    SCOPED_TRACE(path);
    PtyOptions options;
    options.arguments = {"--display=terminal", path};
    PtyProcess run(options);
    auto status = run.WaitForExit(seconds(10));
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 2})) << Describe(*status);
    EXPECT_TRUE(run.Screen().Contains("would go into the terminal that shows the chart"))
        << run.Screen().Dump();
    EXPECT_FALSE(run.Screen().Contains("Current Time:")) << "the chart was shown";
    EXPECT_TRUE(SameSettings(run.SettingsNow(), run.SettingsAtStart()));
  }
}

}  // namespace
}  // namespace murvex::testing
