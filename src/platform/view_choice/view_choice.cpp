/*
 * Turns the display choice into a view object, without opening the terminal or an unavailable
 * view. An explicit choice yields its own view or one whose Open fails, so the reason reaches the
 * caller there. The automatic choice tries a window, then the terminal, then a view with no
 * screen, gathering in `why` what went wrong on the way.
 */
#include "platform/view_choice/view_choice.h"

#include <utility>

#include "platform/terminal/terminal_environment.h"
#include "platform/terminal/terminal_profile.h"
#include "platform/view_choice/terminal_view.h"
#include "platform/views/terminal_grid/terminal_traits.h"
#include "platform/views/window_loader/window_loader.h"

namespace murvex {

namespace {

// A display that was asked for by name and cannot start: InitGraph fails with its reason.
class UnavailableView final : public ScreenView {
 public:
  explicit UnavailableView(std::string why) : why_(std::move(why)) {}
  bool CanShowGraphics() override { return false; }
  bool Open(std::string& why) override {
    // Copied, not moved, so that a repeated Open gives the same reason.
    why = why_;
    return false;
  }
  void Refresh(const Surface&, const ScreenDelta&, std::string&) override {}
  void Close() override {}

 private:
  std::string why_;
};

constexpr char kNoWindow[] = "cannot show the chart in a window: ";

std::unique_ptr<ScreenView> ExplicitWindow(Host& host) {
  if (!DesktopSessionAnnounced(host)) {
    return std::make_unique<UnavailableView>(
        std::string(kNoWindow) + "no desktop session (DISPLAY and WAYLAND_DISPLAY are unset)");
  }
  std::string reason;
  if (auto window = MakeWindowView(reason)) return window;
  return std::make_unique<UnavailableView>(kNoWindow + reason);
}

std::unique_ptr<ScreenView> Automatic(Host& host, Multiplexer& multiplexer, std::string& why,
                                      TerminalGraphics graphics) {
  if (DesktopSessionAnnounced(host)) {
    std::string reason;
    if (auto window = MakeWindowView(reason)) return window;
    // Kept even if the terminal then takes the chart, so the caller still learns that the window
    // failed.
    why = kNoWindow + reason;
  }
  auto terminal = std::make_unique<TerminalView>(host, graphics, multiplexer);
  if (terminal->CanShowGraphics()) return terminal;
  // Someone at a terminal whose output goes elsewhere (murvex | less) would otherwise see
  // nothing and wait for a chart that never comes.
  if (host.InputIsTerminal()) {
    const std::string unusable =
        TerminalUnusable(host, ProfileFromEnvironment(ReadTerminalEnvironment(host)));
    // An empty `why` means here that no desktop was announced; otherwise it holds the window's
    // failure, and the terminal's is joined to it after "; ". The parentheses make the closing
    // words follow either form.
    why = (why.empty() ? "no desktop, and " + unusable : why + "; " + unusable + " either") +
          ": the chart is not shown; any key ends it (see --display)";
  }
  return std::make_unique<NoScreenView>();
}

}  // namespace

bool DesktopSessionAnnounced(Host& host) {
  // A variable set to an empty value counts as unset.
  return !host.Environment("DISPLAY").empty() || !host.Environment("WAYLAND_DISPLAY").empty();
}

std::unique_ptr<ScreenView> MakeScreenView(DisplayChoice choice, Host& host,
                                           Multiplexer& multiplexer, std::string& why,
                                           TerminalGraphics graphics) {
  // Automatic tests `why` for emptiness, so text left from an earlier call would be taken for a
  // window failure.
  why.clear();
  switch (choice) {
    case DisplayChoice::Window:
      return ExplicitWindow(host);
    case DisplayChoice::Terminal:
      // Its Open says why when it cannot show the chart.
      return std::make_unique<TerminalView>(host, graphics, multiplexer);
    case DisplayChoice::None:
      return std::make_unique<NoScreenView>();
    case DisplayChoice::Auto:
      break;
  }
  return Automatic(host, multiplexer, why, graphics);
}

}  // namespace murvex
