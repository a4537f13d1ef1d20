// The one rule that makes a run's exit status of what happened in it.
#include "platform/run/exit_status.h"

#include <gtest/gtest.h>

namespace murvex::testing {
namespace {

TEST(ExitStatus, TheWorstOfWhatHappenedWithoutHidingAMissingImage) {
  struct Case {
    const char* name;
    // Each row names only the events it needs; members left out keep their defaults, so the first
    // row's `{}` is a run in which nothing went wrong, and it must give 0.
    RunEnd end;
    int expected;
  };
  // Rows with one event fix its code; rows with two fix which event wins. Together they rank a
  // missing image first, then a drive not asked, a reader gone, the program's own end, and last a
  // failed write: `program_exit = 1` with `output_not_written` gives kFailureExitCode, not
  // kWriteFailedExitCode.
  const Case cases[] = {
      {"all went well", {}, 0},
      {"the graphics library's own end", {.program_exit = 1}, kFailureExitCode},
      {"standard output not all written", {.output_not_written = true}, kWriteFailedExitCode},
      {"the program's failure says more than a failed write",
       {.program_exit = 1, .output_not_written = true},
       kFailureExitCode},
      {"a reader gone, silently", {.reader_gone = true}, kBrokenPipeExitCode},
      {"a reader gone before the program's own end",
       {.program_exit = 1, .reader_gone = true},
       kBrokenPipeExitCode},
      {"a reader gone does not hide a missing image",
       {.reader_gone = true, .snapshot_not_written = true},
       kWriteFailedExitCode},
      {"a missing image", {.snapshot_not_written = true}, kWriteFailedExitCode},
      {"a drive that could not be asked", {.drive_not_asked = true}, kFailureExitCode},
      {"a drive not asked after a reader gone",
       {.reader_gone = true, .drive_not_asked = true},
       kFailureExitCode},
      {"a missing image is told before a drive not asked",
       {.snapshot_not_written = true, .drive_not_asked = true},
       kWriteFailedExitCode},
  };
  for (const Case& c : cases) EXPECT_EQ(ExitStatus(c.end), c.expected) << c.name;
}

}  // namespace
}  // namespace murvex::testing
