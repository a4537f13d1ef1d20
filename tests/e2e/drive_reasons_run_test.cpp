// A drive that cannot be shown gets the program's own line, "Invalid drive given as parameter",
// and the system's reason on standard error; a drive that could not even be asked (descriptors
// or processes used up) is a failure of the platform: exit 1.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/piped_process.h"
#include "support/private_mounts.h"

namespace murvex::testing {
namespace {

namespace fs = std::filesystem;

struct ReasonCase {
  const char* name;
  std::string path;    // drive A's path; "HUNG" for a mount that never answers
  std::string limits;  // shell commands run before the program (ulimit)
  bool as_a_user;      // run as nobody: root may search any folder and start any process
  std::string reason;  // after "murvex: A: PATH: "
  int exit_code;
};

class DriveReason : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(DriveReason, IsToldOnStandardErrorAfterTheProgramsLine) {
  ReasonCase c = GetParam();
  const fs::path dir =
      fs::path(::testing::TempDir()) / ("murvex-drive-reasons-" + std::to_string(getpid()));
  fs::create_directories(dir / "locked" / "inside");
  chmod(dir.c_str(), 0755);
  chmod((dir / "locked").c_str(), 0);
  std::unique_ptr<HungMount> hung;
  if (c.path == "HUNG") {
    hung = std::make_unique<HungMount>();
    if (!hung->Error().empty())
      GTEST_SKIP() << "no hung mount (needs root and FUSE): " << hung->Error();
    c.path = hung->Path();
  } else if (c.path == "LOCKED") {
    c.path = (dir / "locked" / "inside").string();
  }
  if (c.as_a_user && geteuid() != 0) {
    GTEST_SKIP() << "needs root to run the program as another user";
  }
#ifdef MURVEX_SANITIZED
  // The sanitizers' runtime tests memory through a pipe of its own, and the leak check at the end
  // starts a task of its own: out of descriptors or processes, it fails where the program does not.
  if (!c.limits.empty()) {
    GTEST_SKIP() << "SKIPPED LOUDLY: the sanitizer runtime needs descriptors and processes of its "
                    "own";
  }
#endif
  // Only standard input, output and error go along, so that a limit on descriptors counts from 3.
  std::string command =
      "for f in /proc/self/fd/*; do n=${f##*/}; [ \"$n\" -gt 2 ] && eval \"exec $n>&-\"; done; " +
      c.limits + " exec ";
  // A user of its own, with no process elsewhere on the machine: a limit on processes counts the
  // user's, and another case run meanwhile as the same user would use it up before the program.
  const std::string user = std::to_string(200000 + getpid() % 100000);
  if (c.as_a_user) command += "setpriv --reuid=" + user + " --regid=" + user + " --clear-groups ";
  command += std::string(MURVEX_BINARY) + " --display=none '--drive=A:" + c.path + "' a";
  PipedResult run = RunPiped({"-c", command}, "x", std::chrono::seconds(20), "/bin/bash");
  chmod((dir / "locked").c_str(), 0755);
  fs::remove_all(dir);
  ASSERT_TRUE(run.status.has_value()) << "did not end";
  EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = c.exit_code})) << run.errors;
  EXPECT_NE(run.output.find("Invalid drive given as parameter"), std::string::npos) << run.output;
  EXPECT_NE(run.errors.find("murvex: A: " + c.path + ": " + c.reason + "\n"), std::string::npos)
      << run.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, DriveReason,
    ::testing::Values(
        ReasonCase{"MissingPath", "/nonexistent-murvex-drive", "", false,
                   "No such file or directory", 0},
        ReasonCase{"PathThroughAFile", "/etc/passwd/x", "", false, "Not a directory", 0},
        ReasonCase{"FolderWithoutSearchPermission", "LOCKED", "", true, "Permission denied", 0},
        ReasonCase{"MountThatDoesNotAnswer", "HUNG", "", false, "no answer within 2 s", 0},
        // The program's wake pipe takes descriptors 3 and 4: none is left for the look's child.
        ReasonCase{"DescriptorsUsedUp", "/", "ulimit -n 5;", false,
                   "cannot ask: Too many open files", 1},
        ReasonCase{"ProcessesUsedUp", "/", "ulimit -u 1;", true,
                   "cannot ask: Resource temporarily unavailable", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// With fewer descriptors than the key wait watches at most, the look still has its one and the
// wait still ends at the key: the run is whole.
TEST(FewDescriptors, StillShowTheDriveAndEndAtTheKey) {
#ifdef MURVEX_SANITIZED
  GTEST_SKIP() << "SKIPPED LOUDLY: the sanitizer runtime needs descriptors of its own";
#endif
  const std::string command =
      "for f in /proc/self/fd/*; do n=${f##*/}; [ \"$n\" -gt 2 ] && eval \"exec $n>&-\"; done; "
      "ulimit -n 4; exec " +
      std::string(MURVEX_BINARY) + " --display=none --drive=A:/ a";
  PipedResult run = RunPiped({"-c", command}, "x", std::chrono::seconds(20), "/bin/bash");
  ASSERT_TRUE(run.status.has_value()) << "did not end";
  EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = 0})) << run.errors;
  EXPECT_EQ(run.output.find("Invalid drive"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("You were in MURVEX for"), std::string::npos) << run.output;
  EXPECT_EQ(run.errors, "");
}

// Drives the chart cannot take for want of a mapping or of capacity: the program's line, and the
// reason on standard error; with a snapshot asked for, no file and exit 3.
struct UntakenCase {
  const char* name;
  std::vector<std::string> arguments;
  bool snapshot;
  std::string reason;
  int exit_code;
};

class UntakenDrive : public ::testing::TestWithParam<UntakenCase> {};

TEST_P(UntakenDrive, SaysWhyAndAMissingSnapshotIsNoSuccess) {
  const UntakenCase& c = GetParam();
  const fs::path picture =
      fs::path(::testing::TempDir()) / ("murvex-untaken-" + std::to_string(getpid()) + ".png");
  fs::remove(picture);
  std::vector<std::string> arguments = {"--display=none"};
  if (c.snapshot) arguments.push_back("--snapshot=" + picture.string());
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  PipedResult run = RunPiped(arguments);
  ASSERT_TRUE(run.status.has_value()) << "did not end";
  EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = c.exit_code})) << run.errors;
  EXPECT_NE(run.output.find("Invalid drive given as parameter"), std::string::npos) << run.output;
  EXPECT_NE(run.errors.find("murvex: " + c.reason + "\n"), std::string::npos) << run.errors;
  EXPECT_FALSE(fs::exists(picture));
  if (c.snapshot) {
    EXPECT_NE(run.errors.find("murvex: no snapshot written to " + picture.string() +
                              ": the chart was not shown\n"),
              std::string::npos)
        << run.errors;
  }
  fs::remove(picture);
}

INSTANTIATE_TEST_SUITE_P(
    Drives, UntakenDrive,
    ::testing::Values(
        UntakenCase{"Unmapped", {"b"}, false, "B: no drive mapped; --drive=B:PATH maps one", 0},
        UntakenCase{
            "UnmappedWithSnapshot", {"b"}, true, "B: no drive mapped; --drive=B:PATH maps one", 3},
        UntakenCase{"NoCapacity",
                    {"--drive=A:/proc", "a"},
                    false,
                    "A: /proc: a file system of zero capacity",
                    0},
        UntakenCase{"NoCapacityWithSnapshot",
                    {"--drive=A:/proc", "a"},
                    true,
                    "A: /proc: a file system of zero capacity",
                    3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace murvex::testing
