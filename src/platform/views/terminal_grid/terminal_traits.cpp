#include "platform/views/terminal_grid/terminal_traits.h"

#include "platform/seams/host.h"

namespace murvex {

TerminalTraits DetectTerminalTraits(Host& host) {
  TerminalTraits traits;
  traits.colors = DetectTerminalColors(host);
  const std::string term = host.Environment("TERM");
  const bool console = term == "linux" || term.starts_with("linux-");
  traits.characters = console ? CellCharacters::Cp437 : CellCharacters::Quadrants;
  traits.bright_backgrounds = !console;
  return traits;
}

namespace {

// Terminals that draw the block mosaics themselves, by the start of the name they give. Octants
// are for none yet: which versions draw them could not be tried here.
struct SelfDrawnMosaics {
  const char* name;
  CellCharacters characters;
};
constexpr SelfDrawnMosaics kSelfDrawn[] = {
    {"kitty(", CellCharacters::Sextants},
    {"foot(", CellCharacters::Sextants},
    {"WezTerm ", CellCharacters::Sextants},
};

}  // namespace

CellCharacters CharactersDrawnBy(const std::string& version, CellCharacters characters) {
  // The Linux console's font, or a set already chosen narrower, stays as it is.
  if (characters != CellCharacters::Quadrants) return characters;
  for (const SelfDrawnMosaics& terminal : kSelfDrawn) {
    if (version.starts_with(terminal.name)) return terminal.characters;
  }
  return characters;
}

std::string TerminalUnusable(Host& host) {
  if (!host.OutputIsTerminal()) return "standard output is not a terminal";
  if (host.Environment("TERM") == "dumb") {
    return "the terminal (TERM=dumb) cannot place characters";
  }
  return {};
}

}  // namespace murvex
