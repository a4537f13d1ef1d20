/*
 * Gathers the environment variables that describe the terminal into one value, with the terminal
 * table naming the further ones to look for.
 */
#include "platform/terminal/terminal_environment.h"

#include "platform/seams/user_environment.h"
#include "platform/terminal/terminal_table.h"

namespace murvex {

TerminalEnvironment ReadTerminalEnvironment(const UserEnvironment& host) {
  TerminalEnvironment environment{.term = host.Environment("TERM"),
                                  .colorterm = host.Environment("COLORTERM"),
                                  .no_color = !host.Environment("NO_COLOR").empty(),
                                  .screen_session = !host.Environment("STY").empty(),
                                  .tmux = host.Environment("TMUX"),
                                  .tmux_pane = host.Environment("TMUX_PANE")};
  for (const TerminalRow& row : TerminalTable()) {
    const std::string name(row.variable);
    // Rows that name no variable are passed over; the names found keep the table's order.
    if (!name.empty() && !host.Environment(name.c_str()).empty())
      environment.terminal_variables.push_back(name);
  }
  return environment;
}

}  // namespace murvex
