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
  std::string output;
  std::string errors;
};

// Runs the program with `arguments`, `input` as all of its standard input, and without the
// variables that would open a window.
PipedResult RunPiped(const std::vector<std::string>& arguments, const std::string& input = {},
                     std::chrono::milliseconds timeout = std::chrono::seconds(10),
                     const std::string& binary = MURVEX_BINARY);

}  // namespace murvex::testing
