// What is in front of the program, as one value: the terminal (by its row in the table and the
// name it gives), what it shows (characters, colours, the mosaics it draws, kitty graphics,
// sixel and its largest picture), how large its cells are and where that came from, and the
// multiplexer in between with what it lets through. Built in two stages by pure functions: from
// the environment alone (enough for the text screen), then completed by the terminal's answers
// as the chart is about to open. Everything that needs to know the terminal reads this.
#pragma once

#include <optional>
#include <string>

#include "platform/seams/multiplexer.h"
#include "platform/terminal/terminal_environment.h"
#include "platform/terminal/terminal_probe.h"
#include "platform/terminal/terminal_replies.h"
#include "platform/terminal/terminal_table.h"

namespace murvex {

enum class TerminalColors {
  TrueColor,   // 24-bit colour, announced by COLORTERM or a TERM ending in -direct, or answered
  Palette256,  // the xterm 256-colour palette, announced by TERM
  Palette16,   // the terminal's own 16 ANSI colours
  None,        // no colour at all: the user asked for none (NO_COLOR)
};

// Below this the chart's 8 x 8 text can no longer be read: the grid shows it better.
inline constexpr PixelSize kSmallestPicture{320, 240};

// Sixel where the terminal does not answer for its largest image; one that answers with an error
// gets what fits its window.
inline constexpr PixelSize kAssumedSixelLimit{1000, 1000};

struct TerminalProfile {
  // The row of the terminal the program talks to (a multiplexer, where one is in between), by the
  // name it gave or else its TERM; null: not in the table.
  const TerminalRow* row = nullptr;
  std::optional<std::string> version;  // its answer to XTVERSION ("XTerm(379)", "tmux 3.3a")

  // The characters.
  bool places_characters = true;  // false: plain lines only (TERM=dumb)
  bool text_only = false;         // no pixels, and nothing worth asking (the Linux console)
  TerminalColors colors = TerminalColors::Palette16;
  CellCharacters characters = CellCharacters::Quadrants;
  bool bright_backgrounds = true;

  // The multiplexer in between: named by the environment (which may have leaked from elsewhere),
  // then, once completed, the one the terminal's answers found in between (or none).
  MultiplexerKind multiplexer = MultiplexerKind::None;
  bool multiplexer_named = false;      // by the environment: the kitty query is not sent directly
  bool passthrough = false;            // images through it reach the terminal outside
  bool nested = false;                 // the terminal outside is itself a multiplexer
  std::optional<PaneInTerminal> pane;  // where the multiplexer could be asked about it
  // The multiplexer shows sixel itself (tmux 3.4 and later built with it): its own DA1 names
  // sixel and it found that the terminal attached shows sixel. Sixel then goes to it as to a
  // terminal, and it keeps the picture in its pane across its own redraws.
  bool multiplexer_sixel = false;

  // The pixels, from the answers of the terminal that shows them (the one outside a multiplexer
  // that lets them through).
  bool answered = false;  // DA1 came in time
  const TerminalRow* picture_row = nullptr;
  bool kitty_graphics = false;          // its kitty graphics query was answered OK
  bool kitty_frame_edits = false;       // and it edits a shown image in place
  bool sixel = false;                   // DA1 names sixel, and the smallest picture fits its limit
  PixelSize sixel_limit;                // its largest sixel image; 0 x 0: none but the window
  std::optional<PixelSize> cell_reply;  // CSI 16 t
  std::optional<PixelSize> text_area_reply;  // CSI 14 t
  bool operator==(const TerminalProfile&) const = default;
};

// The colours the environment announces.
TerminalColors ColorsOf(const TerminalEnvironment& environment);

// The first stage: what the environment alone tells.
TerminalProfile ProfileFromEnvironment(const TerminalEnvironment& environment);

// The second: the environment's profile completed by the terminal's answers to ProbeTerminal.
TerminalProfile CompleteProfile(TerminalProfile profile, const ProbeAnswer& answer);

// The environment's profile with only the terminal's name answered (a name-only probe), as for
// a chart in character cells: the mosaics it draws itself.
TerminalProfile NamedProfile(TerminalProfile profile, const std::optional<std::string>& version);

// Where a cell size came from.
enum class CellSizeSource {
  WindowSizeCall,  // the kernel's window size (TIOCGWINSZ's pixel fields)
  CellReply,       // CSI 16 t
  TextAreaReply,   // CSI 14 t, divided by the cells
};
struct CellSize {
  PixelSize size;
  CellSizeSource source = CellSizeSource::WindowSizeCall;
  bool operator==(const CellSize&) const = default;
};

// A cell of a terminal anyone reads is a few pixels to a few dozen wide; anything else is a
// terminal that fills the pixel fields with nonsense (or with zeros).
bool PlausibleCell(const PixelSize& cell);

// The cell size of a terminal of `columns` x `rows` cells whose window is `window_pixels` large
// as the kernel has it: that, where plausible, else the cell reply, else the text area reply
// divided by the cells; nothing where none is known.
std::optional<CellSize> CellSizeOf(int columns, int rows, PixelSize window_pixels,
                                   const std::optional<PixelSize>& cell_reply,
                                   const std::optional<PixelSize>& text_area_reply);

}  // namespace murvex
