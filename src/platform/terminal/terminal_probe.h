// Asks the terminal, once, what it can show: one write of every question with DA1 last, then its
// replies until DA1's or a deadline. Inside tmux, asks again through tmux's passthrough, which
// tells whether images reach the terminal outside it and what that terminal can do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/seams/multiplexer.h"
#include "platform/terminal/terminal_environment.h"
#include "platform/terminal/terminal_replies.h"

namespace murvex {

class Host;

// Local terminals answer within 10 ms, a kitty that has just started within 200 ms.
inline constexpr uint64_t kProbeDeadlineMs = 1000;

struct ProbeAnswer {
  bool answered = false;  // DA1 came before the deadline
  TerminalReplies replies;
  // The multiplexer's variable is set or XTVERSION names the multiplexer.
  bool inside_multiplexer = false;
  // A second DA1, or an answer only the outer terminal gives, came through the multiplexer:
  // `outer` are that terminal's.
  bool passthrough = false;
  TerminalReplies outer;
  // The pane, where the multiplexer could be asked about it.
  std::optional<PaneInTerminal> pane;
  std::vector<TimedBytes> typed;  // bytes that were no reply: keys typed meanwhile
};

// The questions, in the order sent. Without the kitty graphics query where a multiplexer may be in
// between: tmux takes an APC string it does not know for the pane's title, which its status line
// then shows, and GNU screen for its hardstatus.
std::string ProbeQuestions(bool with_kitty_query = true);

// TMUX, STY or TERM (screen*, tmux*) say that a multiplexer may stand between the program and the
// terminal. Either may have leaked from elsewhere: XTVERSION's answer, where one comes, decides.
bool MultiplexerNamed(const TerminalEnvironment& environment);

// `multiplexer`: the one that may stand in between (see OpenMultiplexer), asked about the pane
// and passed through where the answers say it is there.
ProbeAnswer ProbeTerminal(Host& host, const TerminalEnvironment& environment,
                          Multiplexer& multiplexer);

// Asks only the terminal's name (XTVERSION, then DA1 to end on): one short round trip for a chart
// in character cells, whose symbols depend on what the terminal draws itself. Nothing where it
// does not say within the deadline; keys typed meanwhile go to `typed`.
std::optional<std::string> AskTerminalVersion(Host& host, std::vector<TimedBytes>& typed);

}  // namespace murvex
