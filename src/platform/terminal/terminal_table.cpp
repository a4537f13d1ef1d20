/*
 * Holds the fixed table of terminals and multiplexers and answers three lookups over it: by the
 * name a terminal reports, by the variables that are set, and by TERM. Each lookup is a linear
 * scan that returns a pointer into the table, or null where no row fits. The table is a
 * compile-time constant with static storage, so these pointers stay valid for the whole run, and
 * two lookups that find the same row give equal pointers, which comparing two TerminalProfile
 * values relies on.
 */
#include "platform/terminal/terminal_table.h"

#include <array>
#include <string>

namespace murvex {

namespace {

using M = MultiplexerKind;
using C = CellCharacters;

// The names to XTVERSION are those the terminals of this machine gave (tests/data/
// terminal_answers); a terminal that gives none is known by its TERM alone. Octants are for none
// yet: which versions draw them could not be tried here.
constexpr std::array kRows = {
    TerminalRow{.name = "xterm", .term = "xterm", .version = "XTerm("},
    TerminalRow{.name = "kitty",
                .term = "xterm-kitty",
                .version = "kitty(",
                .mosaics = C::Sextants,
                .kitty_frame_edits = true},
    TerminalRow{.name = "konsole", .term = "konsole", .version = "Konsole "},
    TerminalRow{
        .name = "WezTerm", .term = "wezterm", .version = "WezTerm ", .mosaics = C::Sextants},
    TerminalRow{.name = "foot", .term = "foot", .version = "foot(", .mosaics = C::Sextants},
    TerminalRow{.name = "mlterm", .term = "mlterm", .version = "mlterm("},
    TerminalRow{.name = "VTE", .term = "vte", .version = "VTE(", .variable = "VTE_VERSION"},
    TerminalRow{.name = "alacritty", .term = "alacritty", .version = "alacritty("},
    TerminalRow{.name = "st", .term = "st-"},
    TerminalRow{.name = "rxvt-unicode", .term = "rxvt-unicode"},
    TerminalRow{.name = "Linux console",
                .term = "linux",
                .text_only = true,
                .mosaics = C::Cp437,
                .bright_backgrounds = false},
    TerminalRow{.name = "dumb", .term = "dumb", .places_characters = false, .text_only = true},
    TerminalRow{.name = "tmux",
                .term = "tmux",
                .version = "tmux ",
                .multiplexer = M::Tmux,
                .takes_unknown_strings_as_title = true},
    TerminalRow{.name = "GNU screen",
                .term = "screen",
                .multiplexer = M::Screen,
                .takes_unknown_strings_as_title = true},
};

}  // namespace

std::span<const TerminalRow> TerminalTable() { return kRows; }

const TerminalRow* RowForVersion(std::string_view version) {
  for (const TerminalRow& row : kRows) {
    // Every string starts with an empty one, so without the first test "tmux 3.3a" would stop at
    // the st row, which has no version and stands before tmux.
    if (!row.version.empty() && version.starts_with(row.version)) return &row;
  }
  return nullptr;
}

const TerminalRow* RowForVariables(std::span<const std::string> variables) {
  // The order of the variables decides before that of the rows; names must match whole, not by
  // prefix.
  for (const std::string& variable : variables) {
    for (const TerminalRow& row : kRows) {
      if (!row.variable.empty() && row.variable == variable) return &row;
    }
  }
  return nullptr;
}

const TerminalRow* RowForTerm(std::string_view term) {
  const TerminalRow* best = nullptr;
  for (const TerminalRow& row : kRows) {
    if (row.term.empty() || !term.starts_with(row.term)) continue;
    // "xterm-kitty" matches both xterm (5 characters) and xterm-kitty (11), and the longer wins
    // wherever the rows stand; "xterm-256color" matches xterm alone.
    if (best == nullptr || row.term.size() > best->term.size()) best = &row;
  }
  return best;
}

}  // namespace murvex
