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

std::string TerminalUnusable(Host& host) {
  if (!host.OutputIsTerminal()) return "standard output is not a terminal";
  if (host.Environment("TERM") == "dumb") {
    return "the terminal (TERM=dumb) cannot place characters";
  }
  return {};
}

}  // namespace murvex
