// Asks the terminal, once, what it can show: one write of every question with DA1 last, then its
// replies until DA1's or a deadline. Inside tmux, asks again through tmux's passthrough, which
// tells whether images reach the terminal outside it and what that terminal can do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/probe/terminal_replies.h"

namespace murvex {

class Host;

// Local terminals answer within 10 ms, a kitty that has just started within 200 ms.
inline constexpr uint64_t kProbeDeadlineMs = 1000;

struct ProbeAnswer {
  bool answered = false;  // DA1 came before the deadline
  TerminalReplies replies;
  bool inside_tmux = false;  // TMUX is set or XTVERSION names tmux
  // A second DA1, or an answer only the outer terminal gives, came through tmux: `outer` are that
  // terminal's.
  bool passthrough = false;
  TerminalReplies outer;
  std::vector<TimedBytes> typed;  // bytes that were no reply: keys typed meanwhile
};

// The questions, in the order sent. Without the kitty graphics query where TMUX is set: tmux takes
// an APC string it does not know for the pane's title, which its status line then shows.
std::string ProbeQuestions(bool with_kitty_query = true);

ProbeAnswer ProbeTerminal(Host& host);

}  // namespace murvex
