#include "platform/terminal/terminal_environment.h"

#include "platform/seams/host.h"

namespace murvex {

TerminalEnvironment ReadTerminalEnvironment(Host& host) {
  return {.term = host.Environment("TERM"),
          .colorterm = host.Environment("COLORTERM"),
          .no_color = !host.Environment("NO_COLOR").empty(),
          .screen_session = !host.Environment("STY").empty(),
          .tmux = host.Environment("TMUX"),
          .tmux_pane = host.Environment("TMUX_PANE")};
}

}  // namespace murvex
