// Which way of showing the chart a terminal gets, decided from its profile alone, and the one
// table that makes each way's view. A new way of showing pixels is a view folder and a row here.
#pragma once

#include <memory>

#include "platform/options/platform_options.h"
#include "platform/seams/host.h"
#include "platform/seams/multiplexer.h"
#include "platform/seams/screen_view.h"
#include "platform/terminal/terminal_profile.h"
#include "platform/views/terminal_pixels/pixel_picture_view.h"

namespace murvex {

enum class TerminalKind { Blocks, Kitty, Sixel };

// Kitty graphics where the terminal answered its query OK; else sixel where DA1 names it and the
// smallest picture fits its limit; else the grid. No DA1 in time means the grid, and so does a
// multiplexer in between that lets no image through, or another multiplexer outside it.
// `forced`, when not Auto, is the kind whatever the profile says.
TerminalKind ChooseTerminalKind(const TerminalProfile& profile, TerminalGraphics forced);

// What a view that shows pixels needs of the profile, for a picture of `kind`: its images go
// through `multiplexer` where the profile puts one in between.
PixelTerminal PixelTerminalOf(const TerminalProfile& profile, TerminalKind kind,
                              Multiplexer* multiplexer);

struct TerminalChoice {
  TerminalKind kind = TerminalKind::Blocks;
  PixelTerminal terminal;  // empty for the grid
  bool operator==(const TerminalChoice&) const = default;
};
TerminalChoice ChooseTerminal(const TerminalProfile& profile, TerminalGraphics forced,
                              Multiplexer* multiplexer);

// The view that shows the chart of `choice` on `host`'s terminal; null where no row makes it.
std::unique_ptr<ScreenView> MakeTerminalView(const TerminalChoice& choice, Host& host,
                                             const TerminalProfile& profile);

}  // namespace murvex
