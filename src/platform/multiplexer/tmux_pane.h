// The tmux pane the program runs in, as tmux tells it: where the pane stands in the terminal
// outside tmux, whether that terminal shows it, and whether images pass through to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace murvex {

class TmuxServer;

struct TmuxPane {
  // The pane's top-left cell in the outer terminal, 0-based, and its size in cells.
  int left = 0;
  int top = 0;
  int columns = 0;
  int rows = 0;
  // The pane's window is its session's current one and no zoomed neighbour covers the pane:
  // tmux passes nothing on from a pane that is not shown.
  bool visible = false;
  // Copy mode, or another of tmux's modes, covers the pane.
  bool in_mode = false;
  // The pane's allow-passthrough: tmux hands image sequences to the outer terminal.
  bool passthrough = false;
  std::string session;  // its session's id ("$0")
  // The pane can be drawn on now.
  bool Shown() const { return visible && !in_mode; }
  bool operator==(const TmuxPane&) const = default;
};

// What is asked of tmux, one field a word.
inline constexpr std::string_view kTmuxPaneFormat =
    "#{pane_left} #{pane_top} #{pane_width} #{pane_height} #{window_active} "
    "#{window_zoomed_flag} #{pane_active} #{pane_in_mode} #{allow-passthrough} #{status} "
    "#{status-position} #{session_id}";

// The pane from tmux's answer to kTmuxPaneFormat; nothing when the answer is not one.
std::optional<TmuxPane> ParseTmuxPane(std::string_view answer);

// The command that asks tmux about pane `pane_id` (as TMUX_PANE names it, "%3").
std::vector<std::string> TmuxPaneCommand(const std::string& pane_id);

// The arguments after -C of the client that listens for tmux's notices about `session`: it takes
// no size, sends no keys, and is sent none of the panes' output. Given a session, not a pane:
// attaching to a pane would also choose it.
std::vector<std::string> TmuxWatchArguments(const std::string& session);

// The notices tell of something that may move, hide or show the pane: a window or pane chosen, a
// layout, a mode, a client come or gone. The answers to commands (%begin ... %end) do not.
bool TmuxNoticesTellOfAChange(std::string_view notices);

// What tmux's notices tell of the terminals (clients) on a session. tmux names a client that comes
// to a session (attaching, or switching from another) with the session it now shows
// ("%client-session-changed /dev/pts/3 $0 main"), and one that goes only by its name
// ("%client-detached /dev/pts/3"), which does not say whether it was on this session.
struct TmuxClientNotices {
  std::vector<std::string> came;  // the clients that came to the session, by name
  bool any = false;               // a client came, went, or moved to another session
  bool operator==(const TmuxClientNotices&) const = default;
};
TmuxClientNotices ReadTmuxClientNotices(std::string_view notices, std::string_view session);

// The command that lists the clients on `session`, one a line: "1" for a control-mode client
// (one that only listens, as the program's own watch), else "0", then its name.
std::vector<std::string> TmuxClientsCommand(const std::string& session);
// The terminals that show the session, by name, from the answer to TmuxClientsCommand; nothing
// when the answer is not one.
std::optional<std::vector<std::string>> ParseTmuxClients(std::string_view answer);

// Asks tmux about pane `pane_id`, within the server's bound; nothing where tmux does not answer.
std::optional<TmuxPane> AskTmuxPane(TmuxServer& server, const std::string& pane_id);

}  // namespace murvex
