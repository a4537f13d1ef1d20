// A run started as a background job (`murvex ... &`) leaves the terminal to the shell: it sets no
// terminal modes, so it is never stopped for them, and it reads no keys, so a key wait ends at
// once as at the end of input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/pty_process.h"
#include "support/surface_picture.h"

namespace murvex::testing {
namespace {

using std::chrono::seconds;

constexpr seconds kPatience{10};

TEST(BackgroundRun, WritesTheSnapshotWithoutStoppingOrTouchingTheTerminal) {
  const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) /
                                     ("murvex-background-" + std::to_string(getpid()) + ".png");
  PtyOptions options;
  options.arguments = {"--display=none", "--snapshot=" + path.string(), "/w"};
  options.foreground = false;
  PtyProcess run(options);
  ASSERT_EQ(run.StartError(), "");
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value()) << "did not end (stopped for the terminal?)";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0})) << Describe(*status);
  EXPECT_TRUE(SameSettings(run.SettingsNow(), run.SettingsAtStart()))
      << "found " << DescribeSettings(run.SettingsAtStart()) << ", left "
      << DescribeSettings(run.SettingsNow());
  EXPECT_TRUE(run.Screen().Contains("You were in MURVEX for")) << run.Screen().Dump();
  std::string error;
  const RgbImage image = ReadPng(path.string(), error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(image.width, 640);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace murvex::testing
