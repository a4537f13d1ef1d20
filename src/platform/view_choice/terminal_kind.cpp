/*
 * Turns a terminal's profile into a view in two steps. ChooseTerminal settles the kind and then
 * gathers the settings a pixel view of that kind needs; MakeTerminalView looks the kind up in a
 * table of factories and builds the view. The choice is a plain value, so a caller can inspect the
 * kind without building anything.
 */
#include "platform/view_choice/terminal_kind.h"

#include <array>

#include "platform/views/kitty/kitty_view.h"
#include "platform/views/sixel/sixel_view.h"
#include "platform/views/terminal_grid/terminal_grid_view.h"

namespace murvex {

namespace {

struct ViewRow {
  TerminalKind kind;
  std::unique_ptr<ScreenView> (*make)(Host& host, const PixelTerminal& terminal,
                                      const TerminalProfile& profile);
};

// Lambdas without captures convert to plain function pointers, which lets the table be constexpr.
// Rows are found by kind, so their order does not matter.
constexpr std::array kViews = {
    ViewRow{TerminalKind::Kitty,
            [](Host& host, const PixelTerminal& terminal,
               const TerminalProfile& profile) -> std::unique_ptr<ScreenView> {
              return std::make_unique<KittyView>(host, terminal, profile);
            }},
    ViewRow{TerminalKind::Sixel,
            [](Host& host, const PixelTerminal& terminal,
               const TerminalProfile& profile) -> std::unique_ptr<ScreenView> {
              return std::make_unique<SixelView>(host, terminal, profile);
            }},
    ViewRow{TerminalKind::Blocks,
            [](Host& host, const PixelTerminal&,
               const TerminalProfile& profile) -> std::unique_ptr<ScreenView> {
              return std::make_unique<TerminalGridView>(host, profile);
            }},
};

}  // namespace

TerminalKind ChooseTerminalKind(const TerminalProfile& profile, TerminalGraphics forced) {
  // A forced kind returns before the profile is looked at, so Kitty can come back even for a
  // terminal that never answered.
  switch (forced) {
    case TerminalGraphics::Kitty:
      return TerminalKind::Kitty;
    case TerminalGraphics::Sixel:
      return TerminalKind::Sixel;
    case TerminalGraphics::Blocks:
      return TerminalKind::Blocks;
    case TerminalGraphics::Auto:
      break;
  }
  const bool blocked = profile.multiplexer != MultiplexerKind::None && !profile.passthrough;
  // Tested before the graphics flags: a nested profile with kitty_graphics set still gets Blocks.
  if (!profile.answered || blocked || profile.nested) return TerminalKind::Blocks;
  if (profile.kitty_graphics) return TerminalKind::Kitty;
  if (profile.sixel) return TerminalKind::Sixel;
  return TerminalKind::Blocks;
}

PixelTerminal PixelTerminalOf(const TerminalProfile& profile, TerminalKind kind,
                              Multiplexer* multiplexer) {
  PixelTerminal terminal;
  // Left at its defaults, so two grid choices compare equal whatever sizes their profiles hold.
  if (kind == TerminalKind::Blocks) return terminal;
  terminal.cell_size = profile.cell_reply;
  terminal.text_area = profile.text_area_reply;
  terminal.frame_edits = profile.kitty_frame_edits;
  // Callers may pass a multiplexer at all times; it is taken over only when the profile names one.
  if (profile.multiplexer != MultiplexerKind::None) {
    terminal.multiplexer = multiplexer;
    terminal.pane = profile.pane;
  }
  if (kind == TerminalKind::Sixel) terminal.sixel_limit = profile.sixel_limit;
  return terminal;
}

TerminalChoice ChooseTerminal(const TerminalProfile& profile, TerminalGraphics forced,
                              Multiplexer* multiplexer) {
  const TerminalKind kind = ChooseTerminalKind(profile, forced);
  return {kind, PixelTerminalOf(profile, kind, multiplexer)};
}

std::unique_ptr<ScreenView> MakeTerminalView(const TerminalChoice& choice, Host& host,
                                             const TerminalProfile& profile) {
  for (const ViewRow& row : kViews) {
    if (row.kind == choice.kind) return row.make(host, choice.terminal, profile);
  }
  // Each present kind has a row, so only a kind added to the enum without one gets here.
  return nullptr;
}

}  // namespace murvex
