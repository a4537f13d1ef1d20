#include "platform/startup/report_window.h"

#include <memory>

#include "platform/console/text_console.h"
#include "platform/console/text_screen_picture.h"
#include "platform/screen/surface.h"

namespace murvex {

bool ReportGoesToTheWindow(Host& host, ScreenView& view) {
  return view.ShowsInAWindow() && !host.InputIsTerminal() && !host.OutputIsTerminal();
}

bool HeldWindow::Open(std::string& why) {
  graphics_closed_ = false;
  return window_.Open(why);
}

void HeldWindow::Refresh(const Surface& surface, const ScreenDelta& changes, std::string& keys) {
  window_.Refresh(surface, changes, keys);
}

void ShowTextScreenInWindow(Host& host, ScreenView& window) {
  if (window.Dismissed()) return;
  std::string why;
  if (!window.Open(why)) return;
  // The surface is large: kept off the stack.
  auto picture = std::make_unique<Surface>();
  DrawTextScreen(CurrentTextScreen(), *picture);
  std::string keys;
  // All of it differs from the chart the window showed; after that, nothing changes.
  ScreenDelta changes;
  changes.whole = true;
  while (!window.Dismissed()) {
    window.Refresh(*picture, changes, keys);
    changes = ScreenDelta{};
    if (!keys.empty()) return;
    const ScreenView::Wakeup wakeup = window.WakeupSource();
    if (wakeup.fd < 0 && wakeup.max_wait_ms < 0) return;  // nothing could ever wake the wait
    // Standard input is no terminal here, and no key of it counts: only the window's events wake.
    char unused = 0;
    host.ReadInputUntil(&unused, 0, InputWait{.max_ms = wakeup.max_wait_ms, .view_fd = wakeup.fd});
  }
}

}  // namespace murvex
