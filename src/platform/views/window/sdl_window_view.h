// Shows the graphics screen in a desktop window (SDL2): titled "MURVEX", the picture at 4:3,
// scaled by nearest neighbour to fit, letterboxed, resizable, sharp on HiDPI screens.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graph/surface.h"
#include "platform/views/screen_view.h"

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
  // Shows the surface when it changed or the window needs drawing again, then takes every event
  // the window has (keys, close, expose, resize), those SDL and Xlib already read included, so
  // that a wait on WakeupSource wakes for the next one. Nothing is presented when nothing changed.
  void Refresh(const Surface& surface, std::string& keys) override;
  void Close() override;
  bool TakesKeys() override { return window_ != nullptr; }
  // The desktop connection's descriptor (X11); elsewhere no descriptor and a short interval.
  Wakeup WakeupSource() override;

  // For tests: the window's drawable pixels as last presented, row by row; false when closed.
  bool ReadShownPixels(int& width, int& height, std::vector<Rgb>& pixels);
  // For tests: how many pictures the window has presented.
  uint64_t Presents() const { return presents_; }
  SDL_Window* Window() const { return window_; }

 private:
  void TakeEvents(std::string& keys);
  // Brings the texture up to the surface, converting only the rows that changed.
  void UpdateTexture(const Surface& surface);
  void Present(const Surface& surface);
  // True when the window is no larger than its maximum; otherwise asks it back to that size.
  bool WithinMaximumSize();
  void DestroyWindow();

  bool started_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::vector<uint32_t> pixels_;       // the surface in the texture's ARGB form
  std::vector<uint8_t> shown_pixels_;  // the colour numbers the texture holds
  std::array<uint8_t, 16> shown_palette_{};
  int wake_fd_ = -1;  // the desktop connection's descriptor, -1 when SDL offers none
  bool shown_any_ = false;
  uint64_t shown_version_ = 0;
  bool redraw_ = false;          // exposed or resized since the last present
  bool close_reported_ = false;  // closing counts as one key, once
  uint64_t presents_ = 0;
};

}  // namespace murvex
