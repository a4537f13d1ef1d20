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
  // The window's events are taken at most this often.
  static constexpr uint64_t kEventIntervalMs = 20;

  // Starts SDL's video and checks that a window opens there. False, with a one-line reason, when
  // no window can be had; the view is not to be used then.
  bool Start(std::string& why);
  ~SdlWindowView() override;

  bool CanShowGraphics() override { return started_; }
  bool Open(std::string& why) override;
  // Takes the window's events (keys, close, expose, resize) without waiting, at most every
  // kEventIntervalMs, and shows the surface when it changed or the window needs drawing again;
  // otherwise does nothing at all.
  void Refresh(const Surface& surface, std::string& keys) override;
  void Close() override;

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
  void DestroyWindow();

  bool started_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::vector<uint32_t> pixels_;       // the surface in the texture's ARGB form
  std::vector<uint8_t> shown_pixels_;  // the colour numbers the texture holds
  std::array<uint8_t, 16> shown_palette_{};
  uint64_t events_taken_ms_ = 0;  // SDL's milliseconds
  bool shown_any_ = false;
  uint64_t shown_version_ = 0;
  bool redraw_ = false;          // exposed or resized since the last present
  bool close_reported_ = false;  // closing counts as one key, once
  uint64_t presents_ = 0;
};

}  // namespace murvex
