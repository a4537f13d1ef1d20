// Which display shows the graphics screen: --display=auto|window|terminal|none, and on a terminal
// --terminal-graphics=auto|kitty|sixel|blocks.
#pragma once

#include <memory>
#include <string>

#include "platform/options/platform_options.h"
#include "platform/seams/host.h"
#include "platform/seams/multiplexer.h"
#include "platform/seams/screen_view.h"

namespace murvex {

// The view for `choice`; never null. `host` must outlive it.
// - Auto: the window where a desktop session is reachable (DISPLAY or WAYLAND_DISPLAY set and a
//   window opens), else the terminal when standard output is one, else none. When a desktop was
//   announced but no window opened there, or when none shows the chart to a person at the
//   terminal of standard input, `why` says so in one line.
// - Window, Terminal: that display. When it cannot start, the view's Open fails with the reason,
//   so that InitGraph fails and reports it; `why` stays empty.
// - None: the screen exists in memory only.
// On a terminal, the kind of picture is chosen as it opens (see TerminalView).
// `multiplexer`, the one that may stand between the program and the terminal, outlives the view.
std::unique_ptr<ScreenView> MakeScreenView(DisplayChoice choice, Host& host,
                                           Multiplexer& multiplexer, std::string& why,
                                           TerminalGraphics graphics = TerminalGraphics::Auto);

// A desktop session is announced: DISPLAY or WAYLAND_DISPLAY is set.
bool DesktopSessionAnnounced(Host& host);

}  // namespace murvex
