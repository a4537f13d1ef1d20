#include "platform/views/window/sdl_window_view.h"

#include <SDL_syswm.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/views/window/picture_area.h"
#include "platform/views/window/window_icon.h"
#include "platform/views/window/window_keys.h"

namespace murvex {

namespace {

constexpr char kTitle[] = "MURVEX";
// The picture's shape on the monitor, in points at scale 1.
constexpr int kLogicalWidth = 640;
constexpr int kLogicalHeight = 480;
constexpr int kMinimumWidth = 160;
constexpr int kMinimumHeight = 120;
// The window takes at most this share of the desktop when it opens.
constexpr int kDesktopSharePercent = 90;
// What closing the window types: Esc.
constexpr char kCloseKey = 27;

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// The largest whole multiple of 640 x 480 that fits the desktop, at least 1.
int OpeningScale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  const int across = usable.w * kDesktopSharePercent / 100 / kLogicalWidth;
  const int down = usable.h * kDesktopSharePercent / 100 / kLogicalHeight;
  return std::max(1, std::min(across, down));
}

uint32_t Argb(Rgb rgb) {
  return 0xFF000000U | (uint32_t{rgb.r} << 16) | (uint32_t{rgb.g} << 8) | uint32_t{rgb.b};
}

// Presents wait for nothing (no vertical sync), so the key test stays quick. The picture changes
// once a second, so SDL's own drawing straight into the window is enough, and where the desktop
// takes pixels directly (X11) it costs least: no GL stack is loaded and no GL threads wait, and on
// a desktop without a graphics card (or Xvfb) no GL is emulated in software. Elsewhere, or when
// the user names a driver in SDL_RENDER_DRIVER, what SDL chooses.
SDL_Renderer* CreateRenderer(SDL_Window* window) {
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Renderer* direct = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE)) return direct;
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  }
  if (SDL_Renderer* accelerated = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED)) {
    return accelerated;
  }
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// The window's largest size, as a multiple of the picture's: a resize beyond it (by a client, or on
// a desktop without a window manager to keep the limit) would have the window's pixels take
// gigabytes.
constexpr int kMaximumScale = 8;
constexpr int kMaximumWidth = kLogicalWidth * kMaximumScale;
constexpr int kMaximumHeight = kLogicalHeight * kMaximumScale;

// The desktop's own video drivers. SDL's others (offscreen, dummy) show nobody anything, and count
// only where the user names one in SDL_VIDEODRIVER.
bool IsDesktopDriver(const char* driver) {
  return driver != nullptr &&
         (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

bool Announced(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Starts SDL's video on the driver the user names, or on a desktop the environment announces:
// Wayland only where WAYLAND_DISPLAY is set (its probe complains on standard error otherwise),
// then X11 where DISPLAY is.
bool StartVideo(std::string& why) {
  if (Announced("SDL_VIDEODRIVER")) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    why = SdlError("cannot reach the desktop");
    return false;
  }
  why = "no desktop session announced";
  for (auto [driver, variable] : {std::pair{"wayland", "WAYLAND_DISPLAY"}, {"x11", "DISPLAY"}}) {
    if (!Announced(variable)) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      if (IsDesktopDriver(SDL_GetCurrentVideoDriver())) return true;
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    why = SdlError("cannot reach the desktop");
  }
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  return false;
}

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib ends the process itself when the X server goes away or refuses a request, with exit(1) and
// a message of its own. The program's message instead, with the same status; the terminal is
// handed back on the way out.
constexpr int kDisplayLostExitCode = 1;

[[noreturn]] void EndWithTheDisplayLost(const std::string& what) {
  const std::string line = "murvex: " + what + "\n";
  const ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
  std::exit(kDisplayLostExitCode);
}

int OnConnectionLost(Display*) {
  EndWithTheDisplayLost("the display was lost while it showed the chart");
}

int OnRequestRefused(Display* display, XErrorEvent* error) {
  char text[160] = "";
  XGetErrorText(display, error->error_code, text, sizeof text);
  EndWithTheDisplayLost("the display refused a request while it showed the chart: " +
                        std::string(text));
}

void TakeXlibErrors() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  XSetIOErrorHandler(OnConnectionLost);
  XSetErrorHandler(OnRequestRefused);
}
#else
void TakeXlibErrors() {}
#endif

// The desktop's taskbar and window switcher show the same cylinder as the launcher. SDL copies the
// pixels, which it only reads.
void SetIcon(SDL_Window* window) {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(kWindowIconRgba.data()), kWindowIconSize, kWindowIconSize, 32,
      kWindowIconSize * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;  // a window without an icon still shows the chart
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace

bool SdlWindowView::Start(std::string& why) {
  // The program's own handlers hand the terminal back on a signal; SDL must not take them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A chart that waits for a key is no game: the screensaver and the compositor go on as usual.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (!StartVideo(why)) return false;
  TakeXlibErrors();
  SDL_Window* probe = SDL_CreateWindow(kTitle, 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
  if (probe == nullptr) {
    why = SdlError("cannot open a window");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_DestroyWindow(probe);
  started_ = true;
  return true;
}

// The descriptor of the window's connection to the desktop, where SDL tells it; -1 otherwise.
int ConnectionFd(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11 && info.info.x11.display != nullptr) {
    return ConnectionNumber(info.info.x11.display);
  }
#endif
  return -1;
}

// SDL's video stays up until the process ends, which it does right after the chart: quitting it
// would unload the desktop's libraries (X11, D-Bus, GL), and their one-time allocations would then
// count as leaks of this program in a sanitizer build.
SdlWindowView::~SdlWindowView() { DestroyWindow(); }

bool SdlWindowView::Open(std::string& why) {
  if (window_ != nullptr) return true;
  if (!started_) {
    why = "cannot show the chart in a window: no desktop";
    return false;
  }
  const int scale = OpeningScale();
  // Hidden until the renderer stands: a renderer may make the window anew for its own kind of
  // drawing, and only the final window should ever be seen.
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kLogicalWidth * scale, kLogicalHeight * scale,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (window_ != nullptr) {
    SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
    SDL_SetWindowMaximumSize(window_, kMaximumWidth, kMaximumHeight);
    SetIcon(window_);
    renderer_ = CreateRenderer(window_);
  }
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kScreenWidth, kScreenHeight);
  }
  if (texture_ == nullptr) {
    why = SdlError("cannot show the chart in a window");
    DestroyWindow();
    return false;
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  SDL_ShowWindow(window_);
  wake_fd_ = ConnectionFd(window_);
  pixels_.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
  shown_pixels_.assign(pixels_.size(), 0);
  shown_any_ = false;
  redraw_ = true;
  close_reported_ = false;
  return true;
}

void SdlWindowView::TakeEvents(std::string& keys) {
  SDL_Event event;
  bool close_asked = false;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        close_asked = true;
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            close_asked = true;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
            redraw_ = true;
            break;
          default:
            break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        redraw_ = true;
        break;
      case SDL_KEYDOWN:
        keys += PcCharactersOfKey(event.key.keysym.sym, event.key.keysym.mod);
        break;
      case SDL_TEXTINPUT:
        keys += PcCharactersOfText(event.text.text);
        break;
      default:
        break;
    }
  }
  if (close_asked && !close_reported_) {
    keys += kCloseKey;
    close_reported_ = true;
  }
}

void SdlWindowView::UpdateTexture(const Surface& surface) {
  // The rows that differ from what the texture holds: a clock tick changes a few of them.
  const bool all = !shown_any_ || surface.palette != shown_palette_;
  int first = kScreenHeight;
  int last = -1;
  for (int y = 0; y < kScreenHeight; ++y) {
    const size_t start = static_cast<size_t>(y) * kScreenWidth;
    if (all || !std::equal(surface.pixels.begin() + static_cast<long>(start),
                           surface.pixels.begin() + static_cast<long>(start + kScreenWidth),
                           shown_pixels_.begin() + static_cast<long>(start))) {
      first = std::min(first, y);
      last = y;
    }
  }
  if (last < first) return;
  std::array<uint32_t, 16> colors{};
  for (size_t color = 0; color < colors.size(); ++color) {
    colors[color] = Argb(ShownRgb(surface, static_cast<uint8_t>(color)));
  }
  const auto begin = static_cast<long>(first) * kScreenWidth;
  const auto end = static_cast<long>(last + 1) * kScreenWidth;
  std::transform(surface.pixels.begin() + begin, surface.pixels.begin() + end,
                 pixels_.begin() + begin, [&](uint8_t color) { return colors[color & 15U]; });
  const SDL_Rect rows{0, first, kScreenWidth, last - first + 1};
  SDL_UpdateTexture(texture_, &rows, pixels_.data() + begin, kScreenWidth * 4);
  std::copy(surface.pixels.begin() + begin, surface.pixels.begin() + end,
            shown_pixels_.begin() + begin);
  shown_palette_ = surface.palette;
}

bool SdlWindowView::WithinMaximumSize() {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (width <= kMaximumWidth && height <= kMaximumHeight) return true;
  // The maximum is only a hint to a window manager; where none keeps it, the window is asked
  // back, and drawn once its size has come.
  SDL_SetWindowSize(window_, std::min(width, kMaximumWidth), std::min(height, kMaximumHeight));
  return false;
}

void SdlWindowView::Present(const Surface& surface) {
  UpdateTexture(surface);
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const PictureArea area = PictureAreaIn(width, height);
  const SDL_Rect target{area.x, area.y, area.width, area.height};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
  ++presents_;
}

void SdlWindowView::Refresh(const Surface& surface, std::string& keys) {
  if (window_ == nullptr) return;
  // Presenting may read events into Xlib's queue, where no wait would see them: the events are
  // taken again after each present.
  TakeEvents(keys);
  for (int round = 0; round < 3; ++round) {
    if (!redraw_ && shown_any_ && surface.version == shown_version_) return;
    if (!WithinMaximumSize()) return;
    Present(surface);
    redraw_ = false;
    shown_any_ = true;
    shown_version_ = surface.version;
    TakeEvents(keys);
  }
}

ScreenView::Wakeup SdlWindowView::WakeupSource() {
  if (window_ == nullptr) return {};
  if (wake_fd_ >= 0) return Wakeup{.fd = wake_fd_, .max_wait_ms = -1};
  return Wakeup{.fd = -1, .max_wait_ms = kUnwaitableEventIntervalMs};
}

bool SdlWindowView::ReadShownPixels(int& width, int& height, std::vector<Rgb>& pixels) {
  if (renderer_ == nullptr) return false;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return false;
  std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), width * 4) !=
      0) {
    return false;
  }
  pixels.resize(argb.size());
  std::transform(argb.begin(), argb.end(), pixels.begin(), [](uint32_t value) {
    return Rgb{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
               static_cast<uint8_t>(value)};
  });
  return true;
}

void SdlWindowView::DestroyWindow() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  wake_fd_ = -1;
}

void SdlWindowView::Close() { DestroyWindow(); }

}  // namespace murvex
