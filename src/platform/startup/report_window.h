// Started from a desktop launcher, the program has no terminal: the report at its end would go to
// the desktop's log, where nobody reads it. The window that showed the chart then stays, and shows
// the text screen as the PC would have, until a key or its closing.
#pragma once

#include "platform/seams/host.h"
#include "platform/seams/screen_view.h"

namespace murvex {

// True when the text screen at the end is to be shown in `view`'s window: a window view, and
// neither standard input nor standard output is a terminal.
bool ReportGoesToTheWindow(Host& host, ScreenView& view);

// The window, for the program: closing the graphics screen leaves it open, so that the report can
// follow in the same window. Everything else goes to the window itself.
class HeldWindow final : public ScreenView {
 public:
  explicit HeldWindow(ScreenView& window) : window_(window) {}

  bool CanShowGraphics() override { return window_.CanShowGraphics(); }
  bool Open(std::string& why) override;
  void Refresh(const Surface& surface, const ScreenDelta& changes, std::string& keys) override;
  void Close() override { graphics_closed_ = true; }
  bool ShowsOnTheTerminal() const override { return window_.ShowsOnTheTerminal(); }
  bool ShowsTheScreen() const override { return window_.ShowsTheScreen(); }
  bool TakesKeys() override { return !graphics_closed_ && window_.TakesKeys(); }
  Wakeup WakeupSource() override { return window_.WakeupSource(); }
  std::vector<TimedBytes> TakeTypedWhileOpening() override {
    return window_.TakeTypedWhileOpening();
  }
  void FocusChanged(bool regained) override { window_.FocusChanged(regained); }
  Window WindowState() const override {
    return window_.WindowState() == Window::Dismissed ? Window::Dismissed : Window::Open;
  }
  void SetCaption(const std::string& caption) override { window_.SetCaption(caption); }

 private:
  ScreenView& window_;
  bool graphics_closed_ = false;
};

// Shows the text screen as it stands in `window` (opened again where the chart never opened it)
// until a key is typed into it or it is closed; nothing when it was closed already.
void ShowTextScreenInWindow(Host& host, ScreenView& window);

}  // namespace murvex
