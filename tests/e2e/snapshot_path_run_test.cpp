// --snapshot=- puts the image on standard output and the report on standard error; a snapshot
// into the terminal that shows the chart is refused before anything is shown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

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

// Every name of standard output, sent to a pipe or to a file: the image alone goes there, whole
// (a PNG ends with its IEND chunk), and the report goes to standard error.
TEST(SnapshotPathRun, EveryNameOfStandardOutputGetsTheImageAndTheReportGoesToStandardError) {
  const std::string file = ::testing::TempDir() + "murvex-stdout-" + std::to_string(getpid());
  const std::string kEnd("IEND\xae\x42\x60\x82", 8);
  for (const char* name : {"-", "/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    for (const bool to_a_file : {false, true}) {
      SCOPED_TRACE(std::string(name) + (to_a_file ? " to a file" : " to a pipe"));
      std::string command =
          std::string("exec ") + MURVEX_BINARY + " --display=none --snapshot=" + name;
      if (to_a_file) command += " >" + file;
      PipedResult run = RunPiped({"-c", command}, "x", seconds(10), "/bin/sh");
      ASSERT_TRUE(run.status.has_value());
      EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = 0})) << run.errors;
      std::string image = run.output;
      if (to_a_file) {
        std::ifstream written(file, std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>());
      }
      EXPECT_TRUE(image.starts_with("\x89PNG\r\n\x1a\n")) << "no PNG at the start";
      EXPECT_TRUE(image.ends_with(kEnd)) << "the PNG does not end where the output does";
      EXPECT_NE(run.errors.find("You were in MURVEX for"), std::string::npos) << run.errors;
    }
  }
  std::remove(file.c_str());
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
