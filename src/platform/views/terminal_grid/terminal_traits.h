// What the terminal of the grid can show: its colours, the characters its font holds, and whether
// it shows bright colours behind a character.
#pragma once

#include <string>

#include "platform/terminal/terminal_profile.h"
#include "platform/views/terminal_grid/cell_symbols.h"
#include "platform/views/terminal_grid/terminal_colors.h"

namespace murvex {

class Host;

struct TerminalTraits {
  TerminalColors colors = TerminalColors::Palette16;
  CellCharacters characters = CellCharacters::HalfBlocks;
  // False for the Linux console, which takes the bright colours only for the characters
  // themselves: a bright cell colour is drawn as the character's instead.
  bool bright_backgrounds = true;
  bool operator==(const TerminalTraits&) const = default;
};

// What the profile says of the terminal's cells.
TerminalTraits TraitsOf(const TerminalProfile& profile);

// Why the terminal cannot show the grid, naming what says so; empty when it can: standard output
// is no terminal, or the terminal places no characters (TERM=dumb).
std::string TerminalUnusable(Host& host, const TerminalProfile& profile);

}  // namespace murvex
