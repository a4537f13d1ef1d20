/*
 * Reduces a terminal profile to the traits the grid is drawn by, and words the reason when the
 * grid cannot be shown.
 */
#include "platform/views/terminal_grid/terminal_traits.h"

#include "platform/seams/host.h"

namespace murvex {

TerminalTraits TraitsOf(const TerminalProfile& profile) {
  return {.colors = profile.colors,
          .characters = profile.characters,
          .bright_backgrounds = profile.bright_backgrounds};
}

std::string TerminalUnusable(Host& host, const TerminalProfile& profile) {
  // TerminalGridView::Open appends the reason to its own message, hence the lower-case fragments.
  if (!host.OutputIsTerminal()) return "standard output is not a terminal";
  if (!profile.places_characters) return "the terminal (TERM=dumb) cannot place characters";
  return {};
}

}  // namespace murvex
