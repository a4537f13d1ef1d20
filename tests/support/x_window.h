// A client of the test's X server that looks at a program's window as a person and a window
// manager would: finds it by its title, reads what it shows, resizes it, asks it to close.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/rgb_image.h"

struct _XDisplay;

namespace murvex::testing {

class XWindowClient {
 public:
  using WindowId = unsigned long;

  // `display`: the value for DISPLAY, e.g. ":5".
  explicit XWindowClient(const std::string& display);
  ~XWindowClient();
  XWindowClient(const XWindowClient&) = delete;
  XWindowClient& operator=(const XWindowClient&) = delete;

  bool Connected() const { return display_ != nullptr; }

  // Waits until a window with exactly this title is mapped; nothing when none came in time.
  std::optional<WindowId> WaitForWindow(const std::string& title,
                                        std::chrono::milliseconds timeout);
  // Waits until a window of the process `pid` is mapped, as the window tells in _NET_WM_PID; the
  // title cannot then fool the finder.
  std::optional<WindowId> WaitForWindowOf(long pid, std::chrono::milliseconds timeout);
  // True while a window with this title is mapped.
  bool HasWindow(const std::string& title);
  // The window's size in pixels; nothing when it is gone.
  std::optional<std::pair<int, int>> SizeOf(WindowId window);
  // What the window shows, pixel for pixel; nothing when it cannot be read (gone, unmapped).
  std::optional<RgbImage> Capture(WindowId window);
  // Part of it: `width` x `height` pixels from (x, y).
  std::optional<RgbImage> Capture(WindowId window, int x, int y, int width, int height);
  // Waits until `done` holds for what the window shows; returns the last image read.
  std::optional<RgbImage> WaitForPicture(WindowId window,
                                         const std::function<bool(const RgbImage&)>& done,
                                         std::chrono::milliseconds timeout);
  // As WaitForPicture, but looked at again `settle` after `done` first held: what the window
  // shows once something still under way then (a terminal's late answers) is decided.
  std::optional<RgbImage> WaitForSettledPicture(WindowId window,
                                                const std::function<bool(const RgbImage&)>& done,
                                                std::chrono::milliseconds settle,
                                                std::chrono::milliseconds timeout);
  // Resizes the window and moves it to the screen's top left corner, so that all of it lies on the
  // screen, where alone its pixels can be read.
  void Resize(WindowId window, int width, int height);
  // The window's icon as a window manager reads it (_NET_WM_ICON): the first image in it, each
  // pixel 0xAARRGGBB; nothing when the window has none.
  struct Icon {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;  // row by row
  };
  std::optional<Icon> IconOf(WindowId window);
  // Paints all of the window in one colour, as another client may draw on any window; its owner
  // is told nothing, so the paint stays wherever the owner does not draw again.
  void Paint(WindowId window, Rgb color);
  // What uncovering the window does: the server asks its owner to draw all of it again.
  void Uncover(WindowId window);
  // What a window manager's close button does: sends WM_DELETE_WINDOW.
  bool RequestClose(WindowId window);

 private:
  std::optional<WindowId> Find(const std::function<bool(WindowId)>& wanted);
  std::optional<WindowId> WaitFor(const std::function<bool(WindowId)>& wanted,
                                  std::chrono::milliseconds timeout);

  _XDisplay* display_ = nullptr;
};

}  // namespace murvex::testing
