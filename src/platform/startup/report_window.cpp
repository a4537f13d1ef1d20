#include "platform/startup/report_window.h"

#include <algorithm>
#include <memory>

#include "platform/console/text_console.h"
#include "platform/console/text_screen_picture.h"
#include "platform/screen/screen_changes.h"
#include "platform/screen/surface.h"

namespace murvex {

bool ReportGoesToTheWindow(Host& host, ScreenView& view) {
  return view.WindowState() != ScreenView::Window::None && !host.InputIsTerminal() &&
         !host.OutputIsTerminal();
}

bool HeldWindow::Open(std::string& why) {
  graphics_closed_ = false;
  return window_.Open(why);
}

void HeldWindow::Refresh(const Surface& surface, const ScreenDelta& changes, std::string& keys) {
  window_.Refresh(surface, changes, keys);
}

void ShowTextScreenInWindow(Host& host, ScreenView& window) {
  if (window.WindowState() == ScreenView::Window::Dismissed) return;
  std::string why;
  if (!window.Open(why)) return;
  const TextScreen& screen = CurrentTextScreen();
  // The screen as it shows with blinking characters on, and off; large, so off the stack.
  auto shown = std::make_unique<Surface>();
  auto blinked = std::make_unique<Surface>();
  DrawTextScreen(screen, *shown, /*blink_shown=*/true);
  DrawTextScreen(screen, *blinked, /*blink_shown=*/false);
  blinked->version = shown->version + 1;
  const bool blinks = HasBlinkingText(screen);
  std::string keys;
  // What differs from the last picture shown: all of it at first (the window showed the chart).
  ScreenChanges changes;
  bool blink_on = true;
  uint64_t phase_started_ms = host.MonotonicMs();
  while (window.WindowState() != ScreenView::Window::Dismissed) {
    const Surface& now = blink_on ? *shown : *blinked;
    window.Refresh(now, changes.Take(now), keys);
    if (!keys.empty()) return;
    const ScreenView::Wakeup wakeup = window.WakeupSource();
    int wait_ms = wakeup.max_wait_ms;
    if (blinks) {
      const uint64_t now_ms = host.MonotonicMs();
      if (now_ms - phase_started_ms >= static_cast<uint64_t>(kTextBlinkPhaseMs)) {
        blink_on = !blink_on;
        phase_started_ms = now_ms;
        continue;
      }
      const int left_ms = kTextBlinkPhaseMs - static_cast<int>(now_ms - phase_started_ms);
      wait_ms = wait_ms < 0 ? left_ms : std::min(wait_ms, left_ms);
    }
    if (wakeup.fd < 0 && wait_ms < 0) return;  // nothing could ever wake the wait
    // Standard input is no terminal here, and no key of it counts: only the window's events wake.
    char unused = 0;
    host.ReadInputUntil(&unused, 0, InputWait{.max_ms = wait_ms, .view_fd = wakeup.fd});
  }
}

}  // namespace murvex
