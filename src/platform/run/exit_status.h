// The exit statuses MURVEX ends with, and the one rule that makes a run's status of what happened
// in it: each part of the platform tells what it found, and the status is decided once, here.
#pragma once

namespace murvex {

// The graphics library's own end (the program's 1), or a failure of the platform itself.
inline constexpr int kFailureExitCode = 1;
// A malformed option, as for a usage error of any command.
inline constexpr int kUsageExitCode = 2;
// Output not written: the snapshot, standard output, the watch's file.
inline constexpr int kWriteFailedExitCode = 3;
// An output whose reader has gone (a closed pipe): the program ends silently, as by SIGPIPE, the
// way other tools do.
inline constexpr int kBrokenPipeExitCode = 141;

// What happened in a run, as far as its exit status goes.
struct RunEnd {
  int program_exit = 0;             // what the program ended with (0, or the graphics library's 1)
  bool reader_gone = false;         // standard output's reader went away
  bool output_not_written = false;  // standard output (other than so), or the watch's file
  bool snapshot_not_written = false;  // the snapshot asked for, or the chart was never shown
  bool drive_not_asked = false;       // a drive could not even be asked
  bool operator==(const RunEnd&) const = default;
};

// A reader gone wants no more, and no complaint: 141 before the program's own end. The program's
// own failure says more than a write that failed with it; an image not written is not hidden by a
// reader gone; and a drive that could not be asked is the platform's failure, whatever the
// program said of it, unless something worse was told already.
int ExitStatus(const RunEnd& end);

}  // namespace murvex
