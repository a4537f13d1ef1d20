// What the terminal of the grid can show: its colours, the characters its font holds, and whether
// it shows bright colours behind a character.
#pragma once

#include <string>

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

// From the environment: the Linux console (TERM=linux) holds only the PC's own characters and no
// bright cell colours; every other terminal the quadrant blocks. The colours: DetectTerminalColors.
TerminalTraits DetectTerminalTraits(Host& host);

// The characters of a terminal that named itself (XTVERSION, `version`) and that the environment
// gave `characters`: the finer mosaics where the terminal is known to draw them itself; font
// fallback draws them from another font, whose blocks do not meet at the cells' edges.
CellCharacters CharactersDrawnBy(const std::string& version, CellCharacters characters);

// Why the terminal cannot show the grid, naming what says so; empty when it can: standard output
// is no terminal, or TERM says the terminal places no characters (dumb).
std::string TerminalUnusable(Host& host);

}  // namespace murvex
