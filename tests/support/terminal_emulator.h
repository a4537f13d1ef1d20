// A real terminal emulator (xterm, kitty) on the test's X server, running one command, for as
// long as the object lives.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace murvex::testing {

// `program` is on PATH.
bool OnPath(const std::string& program);

class TerminalEmulator {
 public:
  // Runs `argv` (argv[0] looked up on PATH) with DISPLAY = `display` and `environment` over the
  // test's own; its output goes to /dev/null.
  TerminalEmulator(const std::vector<std::string>& argv, const std::string& display,
                   const std::map<std::string, std::string>& environment = {});
  // Ends it and everything it started.
  ~TerminalEmulator();
  TerminalEmulator(const TerminalEmulator&) = delete;
  TerminalEmulator& operator=(const TerminalEmulator&) = delete;

  const std::string& StartError() const { return start_error_; }
  bool Running();

 private:
  pid_t pid_ = -1;
  std::string start_error_;
};

}  // namespace murvex::testing
