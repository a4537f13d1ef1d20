/*
 * Settles the status step by step, so the order of the checks decides.
 */
#include "platform/run/exit_status.h"

namespace murvex {

int ExitStatus(const RunEnd& end) {
  int status = end.reader_gone ? kBrokenPipeExitCode : end.program_exit;
  if (status == 0 && end.output_not_written) status = kWriteFailedExitCode;
  const auto nothing_worse = [&] { return status == 0 || status == kBrokenPipeExitCode; };
  // A reader gone turns from 141 into 3 here; with the reader still there, a program exit of 1
  // stays.
  if (end.snapshot_not_written && nothing_worse()) status = kWriteFailedExitCode;
  if (end.drive_not_asked && nothing_worse()) status = kFailureExitCode;
  return status;
}

}  // namespace murvex
