// What the environment says of the terminal in front of the program: the only place that reads
// it. Everything else takes these values, or the profile built from them.
#pragma once

#include <string>
#include <vector>

namespace murvex {

class UserEnvironment;

struct TerminalEnvironment {
  std::string term = {};       // TERM
  std::string colorterm = {};  // COLORTERM
  bool no_color = false;       // NO_COLOR is set to something: the user asked for no colour
  // A multiplexer named by its own variable, as it sets it for its panes: STY (GNU screen);
  // TMUX ("socket,pid,session") and TMUX_PANE ("%3") for tmux. Either may have leaked from
  // elsewhere: the terminal's own name, where it answers, decides.
  bool screen_session = false;
  std::string tmux = {};
  std::string tmux_pane = {};
  // The variables that a terminal of the table sets for its programs (VTE_VERSION), those set.
  std::vector<std::string> terminal_variables = {};
  bool operator==(const TerminalEnvironment&) const = default;
};

TerminalEnvironment ReadTerminalEnvironment(const UserEnvironment& host);

}  // namespace murvex
