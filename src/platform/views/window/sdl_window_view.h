// Shows the graphics screen in a desktop window (SDL2): titled "MURVEX — " and what it shows
// ("MURVEX — C: /"), the picture at 4:3,
// scaled by nearest neighbour to fit, letterboxed, resizable, sharp on HiDPI screens.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen/surface.h"
#include "platform/seams/screen_view.h"

namespace murvex {

class SdlWindowView final : public ScreenView {
 public:
  // On a desktop whose events cannot be waited for (no descriptor from SDL), the key test looks
  // for them at least this often.
  static constexpr int kUnwaitableEventIntervalMs = 20;

  // Starts SDL's video and checks that a window opens there. False, with a one-line reason, when
  // no window can be had; the view is not to be used then.
  bool Start(std::string& why);
  ~SdlWindowView() override;

  bool CanShowGraphics() override { return started_; }
  bool Open(std::string& why) override;
  // The title: "MURVEX — " and the caption, or "MURVEX" alone without one.
  void SetCaption(const std::string& caption) override;
  // Shows the surface when it changed or the window needs drawing again, then takes every event
  // the window has (keys, close, expose, resize), those SDL and Xlib already read included, so
  // that a wait on WakeupSource wakes for the next one. Nothing is presented when nothing changed.
  void Refresh(const Surface& surface, const ScreenDelta& changes, std::string& keys) override;
  void Close() override;
  bool TakesKeys() override { return window_ != nullptr; }
  // Dismissed: its close button was used, or another program destroyed it, since it last opened.
  Window WindowState() const override {
    if (!started_) return Window::None;
    return close_reported_ ? Window::Dismissed : Window::Open;
  }
  // The desktop connection's descriptor (X11); elsewhere no descriptor and a short interval.
  Wakeup WakeupSource() override;

  // For tests: the window's pixels as last handed to the desktop (SDL's window surface, on X11
  // the shared memory the X server copies from), row by row; false when there are none.
  bool ReadShownPixels(int& width, int& height, std::vector<Rgb>& pixels);
  // For tests: how many times the window has handed pixels to the desktop, and how many of the
  // window's pixels the last time.
  uint64_t Presents() const { return presents_; }
  uint64_t PixelsLastHandedOver() const { return pixels_last_handed_over_; }
  SDL_Window* Window() const { return window_; }

 private:
  // What to draw again: the rows, and the columns between the first and the last difference in
  // any of them.
  struct Change {
    std::array<bool, kScreenHeight> rows{};
    int first_column = kScreenWidth;
    int last_column = -1;
  };

  void TakeEvents(std::string& keys);
  static Change ChangeFrom(const ScreenDelta& changes, bool all);
  // Draws what changed into the window's surface and hands the desktop those rows alone, or all
  // of the window when it must be drawn again. False when the window has no surface to draw on.
  bool Present(const Surface& surface);
  // Works out, for a window surface of this size, which surface column and row each of the
  // picture's columns and rows shows.
  void MapPictureArea(int width, int height);
  // True when the window is no larger than its maximum; otherwise asks it back to that size.
  bool WithinMaximumSize();
  void DestroyWindow();

  bool started_ = false;
  SDL_Window* window_ = nullptr;
  std::string title_ = "MURVEX";
  ScreenDelta pending_;  // what differs from what the window shows
  // The window surface last drawn on, its size, and its picture's columns' and rows' sources.
  SDL_Surface* drawn_on_ = nullptr;
  int drawn_width_ = 0;
  int drawn_height_ = 0;
  std::vector<int> source_columns_;
  std::vector<int> source_rows_;
  std::vector<uint8_t> staging_;  // one row as ARGB, for a surface of other pixels
  int wake_fd_ = -1;              // the desktop connection's descriptor, -1 when SDL offers none
  bool shown_any_ = false;
  uint64_t shown_version_ = 0;
  bool redraw_ = false;          // exposed or resized since the last present
  bool close_reported_ = false;  // closing counts as one key, once
  uint64_t presents_ = 0;
  uint64_t pixels_last_handed_over_ = 0;
};

}  // namespace murvex
