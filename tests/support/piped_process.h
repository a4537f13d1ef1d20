// The built program run with pipes for standard input, output and error, as a script runs it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/pty_process.h"

namespace murvex::testing {

struct PipedResult {
  std::optional<ExitStatus> status;  // nothing: it did not end in time and was killed
  // Standard output and error reached their end in time: nothing the program left behind holds
  // them, so a caller reading them to the end (`x=$(murvex ...)`) returns.
  bool streams_ended = false;
  std::string output;
  std::string errors;
};

// What the program's standard input or output is, when not the test's pipe.
enum class Stream {
  Pipe,       // the test's pipe
  Closed,     // no descriptor at all
  FullDisk,   // /dev/full, where every write fails
  ClosedPipe  // a pipe whose reader has gone: every write fails with EPIPE
};
struct Streams {
  Stream input = Stream::Pipe;
  Stream output = Stream::Pipe;
};

// Runs the program with `arguments`, `input` as all of its standard input, and without the
// variables that would open a window.
PipedResult RunPiped(const std::vector<std::string>& arguments, const std::string& input = {},
                     std::chrono::milliseconds timeout = std::chrono::seconds(10),
                     const std::string& binary = MURVEX_BINARY, Streams streams = {});

}  // namespace murvex::testing
