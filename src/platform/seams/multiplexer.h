// A multiplexer between the program and the terminal that shows it (a pane of tmux): what must
// pass through it to reach that terminal, where the program's pane lies in it, and what the
// multiplexer tells of the moves of its panes and terminals. The terminal view owns one where
// the profile names a multiplexer that can be asked; without one, the terminal is in front.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace murvex {

// The program's pane as the multiplexer tells it.
struct PaneInTerminal {
  // The pane's top-left cell in the outer terminal, 0-based, and its size in cells.
  int left = 0;
  int top = 0;
  int columns = 0;
  int rows = 0;
  // The pane can be drawn on now: its window is current, nothing covers it. A multiplexer passes
  // nothing on from a pane that is not shown, answers to questions included.
  bool shown = false;
  // Image sequences passed through reach the outer terminal.
  bool passes_images = false;
  bool operator==(const PaneInTerminal&) const = default;
};

// What the multiplexer told since the last look.
struct MultiplexerNews {
  // A window or pane chosen, a layout or mode changed, a terminal come or gone: the pane may have
  // moved, hidden or shown.
  bool pane_may_have_changed = false;
  // A terminal came to the program's session: it is to be asked what it can show.
  bool terminal_came = false;
};

class Multiplexer {
 public:
  virtual ~Multiplexer() = default;

  // `sequence` wrapped so that the multiplexer hands it to the terminal outside unchanged.
  virtual std::string PassThrough(std::string_view sequence) const = 0;
  // Asks where the program's pane lies and whether it shows; nothing when the multiplexer does
  // not answer in time.
  virtual std::optional<PaneInTerminal> AskPane() = 0;

  // Starts listening to the multiplexer's notices about the program's session; nothing where it
  // cannot. Listening outlives the view that shows the chart.
  virtual void Follow() = 0;
  virtual void StopFollowing() = 0;
  // Readable when a notice came; -1 while nothing is followed.
  virtual int NoticesFd() const = 0;
  // What came since the last call, without waiting.
  virtual MultiplexerNews TakeNews() = 0;
  // No terminal shows the session: the multiplexer passes nothing on to anyone. Never while
  // nothing is followed.
  virtual bool NoTerminalAttached() const = 0;
};

}  // namespace murvex
