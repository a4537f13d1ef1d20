#include "support/tmux_server.h"

#include "support/piped_process.h"

namespace murvex::testing {

std::vector<std::string> TmuxServerArguments(
    const std::string& socket, const std::vector<std::pair<std::string, std::string>>& settings,
    const std::string& command) {
  std::vector<std::string> arguments = {"-L", socket, "-f", "/dev/null", "new-session"};
  std::vector<std::pair<std::string, std::string>> all = settings;
  all.emplace_back("remain-on-exit", "on");
  for (const auto& [name, value] : all) {
    arguments.insert(arguments.end(), {";", "set", "-g", name, value});
  }
  // The command replaces the pane's shell once every option is set: a shell started before
  // them would not have them.
  arguments.insert(arguments.end(), {";", "respawn-pane", "-k", command});
  return arguments;
}

std::string AskTmuxServer(const std::string& socket, std::vector<std::string> command,
                          std::chrono::milliseconds patience) {
  command.insert(command.begin(), {"/usr/bin/tmux", "-L", socket});
  return RunPiped(command, {}, patience, "/usr/bin/env").output;
}

}  // namespace murvex::testing
