// How a run ends: the exit code of an orderly end, and of one whose output was not all written.
#include "platform/run/run_registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/posix/posix_host.h"
#include "platform/startup/run_program.h"
#include "platform/streams/standard_streams.h"
#include "support/program_run.h"

namespace murvex::testing {
namespace {

struct EndCase {
  const char* name;
  std::string tail;
  std::string output_failure;  // every write of standard output fails so
  int exit_code;
  std::vector<std::string> errors;
};

class RunEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(RunEnd, GivesTheExitCodeAndSaysWhatWasNotWritten) {
  const EndCase& c = GetParam();
  ScriptedHost host = ExampleHost();
  host.output_failure = c.output_failure;
  EXPECT_EQ(RunMurvex(host, c.tail).exit_code, c.exit_code);
  EXPECT_EQ(host.errors, c.errors);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RunEnd,
    ::testing::Values(EndCase{"Report", "", "", 0, {}}, EndCase{"InvalidDrive", "b:", "", 0, {}},
                      EndCase{"ReportNotWritten",
                              "",
                              "No space left on device",
                              kWriteFailedExitCode,
                              {"murvex: cannot write standard output: No space left on device"}},
                      EndCase{"InvalidDriveNotWritten",
                              "b:",
                              "Input/output error",
                              kWriteFailedExitCode,
                              {"murvex: cannot write standard output: Input/output error"}},
                      // A reader that went away: silent, as SIGPIPE ends other tools.
                      EndCase{"ReaderGone", "", "Broken pipe", kBrokenPipeExitCode, {}},
                      EndCase{
                          "InvalidDriveReaderGone", "b:", "Broken pipe", kBrokenPipeExitCode, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The orderly end keeps its code without unwinding; a halt still ends at once; a later run
// that ends neither way starts again from 0.
void EndsWithFive() { EndAfterTheLastStep(5); }
void HaltsWithSevenBeforeTheLastStep() {
  Halt(7);
  EndAfterTheLastStep(5);
}
void EndsNeitherWay() {}

TEST(ProgramEnd, TheLastStepsCodeIsTheRunsAndIsNotKeptForTheNext) {
  const struct {
    void (*sequence)();
    int exit_code;
  } cases[] = {{EndsWithFive, 5},
               {EndsNeitherWay, 0},
               {HaltsWithSevenBeforeTheLastStep, 7},
               {EndsWithFive, 5},
               {HaltsWithSevenBeforeTheLastStep, 7},
               {EndsNeitherWay, 0}};
  for (const auto& c : cases) {
    ScriptedHost host = ExampleHost();
    NoScreenView view;
    EXPECT_EQ(RunProgram(host, view, ProgramSetup{}, c.sequence).program_exit, c.exit_code);
  }
}

// A standard output that was closed at the start takes nothing: every write counts as failed,
// and no byte goes to whatever descriptor 1 is now.
TEST(PosixHostOutput, WritesToAStandardOutputClosedAtTheStartFail) {
  PosixHost host(DriveTable{}, STDOUT_FILENO, /*output_was_closed=*/true);
  EXPECT_EQ(host.OutputFailure(), "");
  host.WriteOutput("");
  EXPECT_EQ(host.OutputFailure(), "") << "nothing was to be written";
  host.WriteOutput("You were in MURVEX");
  EXPECT_EQ(host.OutputFailure(), kClosedAtStart);
}

}  // namespace
}  // namespace murvex::testing
