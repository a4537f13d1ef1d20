// A tmux server of a test's own: its own socket, no user's configuration, one pane that runs the
// command under test and stays after it ended, so that its last screen is there to read.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace murvex::testing {

// tmux's arguments for a new server on `socket` with the global options `settings` (name, value)
// set before `command` runs in its one pane.
std::vector<std::string> TmuxServerArguments(
    const std::string& socket, const std::vector<std::pair<std::string, std::string>>& settings,
    const std::string& command);

// What `command` to the server on `socket` printed.
std::string AskTmuxServer(const std::string& socket, std::vector<std::string> command,
                          std::chrono::milliseconds patience);

}  // namespace murvex::testing
