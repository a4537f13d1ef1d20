// Output that cannot be written is said on standard error and ends with exit status 3; standard
// streams closed at the start are no files of the program's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "support/piped_process.h"
#include "support/surface_picture.h"

namespace murvex::testing {
namespace {

namespace fs = std::filesystem;

const ExitStatus kExit0{.exited = true, .code = 0};
const ExitStatus kExit3{.exited = true, .code = 3};

struct FailedOutputCase {
  const char* name;
  std::vector<std::string> arguments;
  Stream output;
  const char* reason;
  std::string then = "";  // what standard error says after it
};

class FailedOutput : public ::testing::TestWithParam<FailedOutputCase> {};

TEST_P(FailedOutput, IsToldOnStandardErrorWithExitThree) {
  const FailedOutputCase& c = GetParam();
  PipedResult run = RunPiped(c.arguments, "x", std::chrono::seconds(10), MURVEX_BINARY,
                             Streams{.output = c.output});
  ASSERT_TRUE(run.status.has_value()) << "did not end";
  EXPECT_EQ(*run.status, kExit3) << Describe(*run.status);
  EXPECT_EQ(run.errors,
            std::string("murvex: cannot write standard output: ") + c.reason + "\n" + c.then);
}

constexpr char kFull[] = "No space left on device";
constexpr char kClosed[] = "it was closed when murvex started";

INSTANTIATE_TEST_SUITE_P(
    Outputs, FailedOutput,
    ::testing::Values(
        FailedOutputCase{"HelpToAFullDisk", {"--help"}, Stream::FullDisk, kFull},
        FailedOutputCase{"VersionToAFullDisk", {"--version"}, Stream::FullDisk, kFull},
        FailedOutputCase{"DrivesToAFullDisk", {"--drives"}, Stream::FullDisk, kFull},
        FailedOutputCase{"ReportToAFullDisk", {"--display=none"}, Stream::FullDisk, kFull},
        FailedOutputCase{"HelpToNothing", {"--help"}, Stream::Closed, kClosed},
        FailedOutputCase{"DrivesToNothing", {"--drives"}, Stream::Closed, kClosed},
        FailedOutputCase{"ReportToNothing", {"--display=none"}, Stream::Closed, kClosed},
        FailedOutputCase{"InvalidDriveToNothing",
                         {"--display=none", "b:"},
                         Stream::Closed,
                         kClosed,
                         "murvex: B: no drive mapped; --drive=B:PATH maps one\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A pipe that is full and that nobody reads holds up no end: the report is dropped after 2 s,
// said on standard error, with exit status 3.
TEST(FullPipe, HoldsUpNoEndAndIsTold) {
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK), 0);
  const std::string filler(4096, 'x');
  while (write(pipe_fds[1], filler.data(), filler.size()) > 0) {
  }
  const std::string target =
      "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(pipe_fds[1]);
  PipedResult run = RunPiped({"-c", "exec \"$0\" --display=none >\"$1\"", MURVEX_BINARY, target},
                             "x", std::chrono::seconds(20), "/bin/sh");
  close(pipe_fds[0]);
  close(pipe_fds[1]);
  ASSERT_TRUE(run.status.has_value()) << "did not end";
  EXPECT_EQ(*run.status, kExit3) << Describe(*run.status);
  EXPECT_EQ(run.errors, "murvex: cannot write standard output: nothing read it within 2 s\n");
}

// A reader that went away (`murvex --drives | head -0`) ends every output alike: silently, by
// SIGPIPE, as other tools end (status 141 in a shell).
TEST(ClosedPipe, EndsEveryOutputSilentlyBySigpipe) {
  const std::vector<std::vector<std::string>> runs = {
      {"--help"}, {"--version"}, {"--drives"}, {"--drives", "--json"}, {"--display=none"}};
  for (const std::vector<std::string>& arguments : runs) {
    SCOPED_TRACE(arguments.back());
    PipedResult run = RunPiped(arguments, "x", std::chrono::seconds(10), MURVEX_BINARY,
                               Streams{.output = Stream::ClosedPipe});
    ASSERT_TRUE(run.status.has_value()) << "did not end";
    EXPECT_EQ(*run.status, (ExitStatus{.exited = false, .code = SIGPIPE})) << Describe(*run.status);
    EXPECT_EQ(run.errors, "");
  }
}

class OutputRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("murvex-outputs-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(OutputRun, ASnapshotThatCannotBeWrittenEndsWithExitThree) {
  const std::string path = (dir_ / "missing" / "x.png").string();
  PipedResult run = RunPiped({"--display=none", "--snapshot=" + path});
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(*run.status, kExit3) << Describe(*run.status);
  EXPECT_EQ(run.errors,
            "murvex: cannot write the snapshot " + path + ": No such file or directory\n");
  EXPECT_NE(run.output.find("You were in MURVEX for"), std::string::npos) << run.output;
}

// Started with standard input and output closed: what the program opens (the snapshot) is never
// taken for them, the closed input is an ended one, and the report that had nowhere to go is a
// failed write.
TEST_F(OutputRun, ClosedStandardStreamsAreNoFilesOfTheProgram) {
  const std::string path = (dir_ / "chart.png").string();
  PipedResult run =
      RunPiped({"--display=none", "--snapshot=" + path}, {}, std::chrono::seconds(10),
               MURVEX_BINARY, Streams{.input = Stream::Closed, .output = Stream::Closed});
  ASSERT_TRUE(run.status.has_value()) << "waited for a key on a closed input";
  EXPECT_EQ(*run.status, kExit3) << Describe(*run.status);
  EXPECT_EQ(run.errors, std::string("murvex: cannot write standard output: ") + kClosed + "\n");
  std::string error;
  const RgbImage image = ReadPng(path, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(image.width, 640);

  PipedResult input_only = RunPiped({"--display=none", "/w"}, {}, std::chrono::seconds(10),
                                    MURVEX_BINARY, Streams{.input = Stream::Closed});
  ASSERT_TRUE(input_only.status.has_value());
  EXPECT_EQ(*input_only.status, kExit0);
  EXPECT_NE(input_only.output.find("You were in MURVEX for"), std::string::npos);
  EXPECT_EQ(input_only.errors, "");
}

}  // namespace
}  // namespace murvex::testing
