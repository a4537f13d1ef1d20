// Every terminal and multiplexer MURVEX knows by name, as one table: how each is recognised (the
// TERM it sets, the name it gives to XTVERSION) and what it is known to do beyond what it
// answers. A new terminal, or one more that draws a mosaic itself, is a row here.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace murvex {

// What the terminal's font holds, or draws itself, for the cells of the character chart.
enum class CellCharacters {
  HalfBlocks,  // the upper and lower half blocks only
  Cp437,       // what the PC's own character set holds (the Linux console's font): the four halves
  Quadrants,   // every quadrant block of Unicode
  Sextants,    // and the sextants (2 x 3), drawn by the terminal itself
  Octants,     // and the octants (2 x 4), drawn by the terminal itself
};

enum class MultiplexerKind {
  None,
  Tmux,    // passes images on inside its DCS passthrough, where allowed; can be asked
  Screen,  // GNU screen: passes no images on
};

struct TerminalRow {
  std::string_view name = {};
  // TERM as the row sets it, matched as a prefix (the longest that matches wins); empty: TERM
  // does not tell it.
  std::string_view term = {};
  // The start of its answer to XTVERSION; empty: it gives none, or none is known.
  std::string_view version = {};
  // A variable it sets for the programs it runs, which names it where it gives no name of its own
  // (VTE_VERSION); empty: none. Only the presence counts: a leaked one may be wrong, and the name
  // the terminal gives, where it gives one, decides.
  std::string_view variable = {};
  MultiplexerKind multiplexer = MultiplexerKind::None;
  // It places characters where asked (not so a dumb terminal: plain lines only).
  bool places_characters = true;
  // It shows no pixels and its answers are not worth waiting for (the Linux console).
  bool text_only = false;
  // The mosaics it draws itself; font fallback draws them from another font, whose blocks do not
  // meet at the cells' edges. Quadrants: none known beyond them.
  CellCharacters mosaics = CellCharacters::Quadrants;
  // False for the Linux console, which takes the bright colours only for the characters
  // themselves.
  bool bright_backgrounds = true;
  // kitty graphics: a shown image is edited in place (a=f). konsole shows kitty images but
  // ignores their edits.
  bool kitty_frame_edits = false;
  // A multiplexer takes an APC string it does not know (the kitty graphics query) for the pane's
  // title, which its status line then shows (tmux), or for its hardstatus (GNU screen).
  bool takes_unknown_strings_as_title = false;
};

// The table, in no order that matters.
std::span<const TerminalRow> TerminalTable();

// The row whose XTVERSION start `version` begins with; null where none.
const TerminalRow* RowForVersion(std::string_view version);
// The row whose TERM is the longest prefix of `term`; null where none.
const TerminalRow* RowForTerm(std::string_view term);
// The row of the first of `variables` (names of variables that are set) that a row names; null
// where none.
const TerminalRow* RowForVariables(std::span<const std::string> variables);

}  // namespace murvex
