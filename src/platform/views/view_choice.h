// Which display shows the graphics screen: --display=auto|window|terminal|none.
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"
#include "platform/platform_options.h"
#include "platform/views/screen_view.h"

namespace murvex {

// The view for `choice`; never null. `host` must outlive it.
// - Auto: the window where a desktop session is reachable (DISPLAY or WAYLAND_DISPLAY set and a
//   window opens), else the terminal when standard output is one, else none. When a desktop was
//   announced but no window opened there, or when none shows the chart to a person at the
//   terminal of standard input, `why` says so in one line.
// - Window, Terminal: that display. When it cannot start, the view's Open fails with the reason,
//   so that InitGraph fails and reports it; `why` stays empty.
// - None: the screen exists in memory only.
std::unique_ptr<ScreenView> MakeScreenView(DisplayChoice choice, Host& host, std::string& why);

// A desktop session is announced: DISPLAY or WAYLAND_DISPLAY is set.
bool DesktopSessionAnnounced(Host& host);

}  // namespace murvex
