// A mount whose source path lies on a file system that does not answer (a FUSE server's fsname,
// a bind mount's source): the drive table is made within the 2-s rule, and every run goes on.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "support/piped_process.h"
#include "support/private_mounts.h"

namespace murvex::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

TEST(MountSourceRun, ASourceOnAMountThatDoesNotAnswerHoldsUpNoRun) {
  HungMount hung;
  if (!hung.Error().empty())
    GTEST_SKIP() << "no hung mount (needs root and FUSE): " << hung.Error();
  const fs::path target =
      fs::path(::testing::TempDir()) / ("murvex-hung-source-" + std::to_string(getpid()));
  fs::create_directories(target);
  // tmpfs takes any text as its source: here a path inside the mount that never answers.
  const std::string source = hung.Path() + "/device";
  ASSERT_EQ(mount(source.c_str(), target.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m"), 0)
      << std::strerror(errno);

  const struct {
    std::vector<std::string> arguments;
    const char* shows;
  } runs[] = {{{"--drives"}, "C:       /"}, {{"--display=none", "c"}, "You were in MURVEX for"}};
  for (const auto& run_case : runs) {
    SCOPED_TRACE(run_case.arguments.back());
    PipedResult run = RunPiped(run_case.arguments, "x", seconds(20));
    ASSERT_TRUE(run.status.has_value()) << "did not end";
    EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = 0})) << run.errors;
    EXPECT_NE(run.output.find(run_case.shows), std::string::npos) << run.output;
  }
  umount2(target.c_str(), MNT_DETACH);
  fs::remove(target);
}

}  // namespace
}  // namespace murvex::testing
