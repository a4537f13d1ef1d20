#include "platform/views/window/sdl_window_view.h"
#include "platform/screen/shown_colors.h"

#include <SDL_syswm.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/screen/picture_area.h"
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

// Where the program's own last words go (a lost display) while the libraries' are kept away.
int program_errors_fd = STDERR_FILENO;

// The desktop's libraries write notes on standard error as a window starts (libdecor without its
// plugin, Mesa's loader when asked to be verbose). On the terminal, where the program's report
// follows, they would land amid its text: while a window starts, standard error goes nowhere when
// it is a terminal. Standard error to a file (a log) is left alone.
class LibrariesQuiet {
 public:
  LibrariesQuiet() {
    if (isatty(STDERR_FILENO) != 1) return;
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere < 0) return;
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ >= 0 && dup2(nowhere, STDERR_FILENO) == STDERR_FILENO) {
      program_errors_fd = saved_;
    } else if (saved_ >= 0) {
      close(saved_);
      saved_ = -1;
    }
    close(nowhere);
  }
  ~LibrariesQuiet() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    program_errors_fd = STDERR_FILENO;
    close(saved_);
  }
  LibrariesQuiet(const LibrariesQuiet&) = delete;
  LibrariesQuiet& operator=(const LibrariesQuiet&) = delete;

 private:
  int saved_ = -1;
};

// The largest whole multiple of 640 x 480 that fits the desktop, at least 1.
int OpeningScale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  const int across = usable.w * kDesktopSharePercent / 100 / kLogicalWidth;
  const int down = usable.h * kDesktopSharePercent / 100 / kLogicalHeight;
  return std::max(1, std::min(across, down));
}

// The window's pixels are drawn here and handed to the desktop row by row as they change: a clock
// tick changes a few rows. Where the desktop takes pixels directly (X11: shared memory copied into
// the window) that costs least: no GL stack is loaded and no GL threads wait, and on a desktop
// without a graphics card (or Xvfb) no GL is emulated in software. Wayland takes pixels only
// through GL, SDL's own choice there; a driver the user names in SDL_RENDER_DRIVER carries them
// instead. Set before the window's first surface: SDL decides this once.
void ChooseFramebuffer() {
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (named != nullptr && *named != '\0') {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, named);
    return;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "wayland") != 0) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
}

uint32_t Argb(Rgb rgb) {
  return 0xFF000000U | (uint32_t{rgb.r} << 16) | (uint32_t{rgb.g} << 8) | uint32_t{rgb.b};
}

using WindowColors = std::array<uint32_t, 16>;

// Fills `count` 32-bit pixels of a window row from one surface row, pixel x showing the surface
// column source_columns[x].
void ScaleRow(const uint8_t* source_row, const WindowColors& colors, const int* source_columns,
              int count, uint8_t* row) {
  for (int x = 0; x < count; ++x) {
    const uint32_t value = colors[source_row[source_columns[x]] & 15U];
    std::memcpy(row + static_cast<ptrdiff_t>(x) * 4, &value, 4);
  }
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

// SDL asks libdbus for the session bus (input methods, the screensaver). Where there is none
// (none announced, none at its usual place), libdbus would start one of its own, dbus-launch and
// a dbus-daemon that stay after the program ends, and serve nothing the window uses. Setting any
// address is dbus-launch's own way to avoid that; this one names no bus.
void StartNoSessionBus() {
  if (Announced("DBUS_SESSION_BUS_ADDRESS")) return;
  if (Announced("XDG_RUNTIME_DIR")) {
    struct stat bus {};
    const std::string path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/bus";
    if (stat(path.c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode)) return;
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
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
  const ssize_t ignored = write(program_errors_fd, line.data(), line.size());
  (void)ignored;
  std::exit(kDisplayLostExitCode);
}

// What the window shows, for the message of a display that goes: the chart, or the report
// shown in the same window once a key has ended the chart.
const char* shown_in_the_window = "the chart";

int OnConnectionLost(Display*) {
  EndWithTheDisplayLost(std::string("the display was lost while it showed ") + shown_in_the_window);
}

// The X window that shows the chart, and whether another client destroyed it (xdotool
// windowclose, a task manager's "close"). That is a closed window, not a lost display: the requests
// made on it meanwhile are refused as naming no window, and those alone are let pass. The id stays
// known after the window goes, as the refusals of its own destruction come later.
unsigned long shown_x_window = 0;
bool shown_x_window_destroyed = false;

bool NamesTheDestroyedWindow(const XErrorEvent& error) {
  return shown_x_window != 0 && error.resourceid == shown_x_window &&
         (error.error_code == BadWindow || error.error_code == BadDrawable);
}

int OnRequestRefused(Display* display, XErrorEvent* error) {
  if (NamesTheDestroyedWindow(*error)) {
    shown_x_window_destroyed = true;
    return 0;
  }
  char text[160] = "";
  XGetErrorText(display, error->error_code, text, sizeof text);
  EndWithTheDisplayLost(std::string("the display refused a request while it showed ") +
                        shown_in_the_window + ": " + text);
}

void TakeXlibErrors() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  XSetIOErrorHandler(OnConnectionLost);
  XSetErrorHandler(OnRequestRefused);
  // The desktop's own events, so that the window's destruction is seen as it happens.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool OnX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

// The title as SDL is to be given it. On X11 SDL converts a title to the C library's locale, which
// the program leaves at "C": one beyond ASCII (the dash, a folder's name) would not reach the
// desktop, and SDL would lose the memory of the conversion. It gets the title in ASCII there (the
// dash as "-", any other character as "?"), and NameWindow gives the desktop the UTF-8 one.
std::string TitleForSdl(const std::string& title) {
  if (!OnX11()) return title;
  std::string ascii;
  for (size_t i = 0; i < title.size(); ++i) {
    const auto byte = static_cast<unsigned char>(title[i]);
    if (byte < 0x80) {
      ascii += title[i];
    } else if (byte >= 0xC0) {
      ascii += title.compare(i, 3, "\u2014") == 0 ? '-' : '?';
    }
  }
  return ascii;
}

// Gives the window its title: through SDL, and on X11 the desktop's UTF-8 names as well.
void NameWindow(SDL_Window* window, const std::string& title) {
  SDL_SetWindowTitle(window, TitleForSdl(title).c_str());
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  const Window x_window = info.info.x11.window;
  const auto* bytes = reinterpret_cast<const unsigned char*>(title.data());
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  for (const char* name : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"}) {
    XChangeProperty(display, x_window, XInternAtom(display, name, False), utf8, 8, PropModeReplace,
                    bytes, static_cast<int>(title.size()));
  }
  XFlush(display);
}

void WatchForDestruction(SDL_Window* window) {
  shown_x_window = 0;
  shown_x_window_destroyed = false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    shown_x_window = info.info.x11.window;
  }
}

// Notes the window's destruction where the event tells of it.
void TakeDestruction(const SDL_Event& event) {
  if (event.type == SDL_SYSWMEVENT && event.syswm.msg != nullptr &&
      event.syswm.msg->subsystem == SDL_SYSWM_X11) {
    const XEvent& x_event = event.syswm.msg->msg.x11.event;
    if (x_event.type == DestroyNotify && x_event.xdestroywindow.window == shown_x_window &&
        shown_x_window != 0) {
      shown_x_window_destroyed = true;
    }
  }
}

bool WindowDestroyed() { return shown_x_window_destroyed; }
#else
void TakeXlibErrors() {}
void WatchForDestruction(SDL_Window*) {}
void TakeDestruction(const SDL_Event&) {}
bool WindowDestroyed() { return false; }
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
  LibrariesQuiet quiet;
  StartNoSessionBus();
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

void SdlWindowView::SetCaption(const std::string& caption) {
  title_ = caption.empty() ? std::string(kTitle) : std::string(kTitle) + " \u2014 " + caption;
  if (window_ != nullptr) NameWindow(window_, title_);
}

bool SdlWindowView::Open(std::string& why) {
  if (window_ != nullptr) {
#if defined(SDL_VIDEO_DRIVER_X11)
    // Opened again while it stands: the chart has ended and the report takes its place.
    shown_in_the_window = "the report window";
#endif
    return true;
  }
  if (!started_) {
    why = "cannot show the chart in a window: no desktop";
    return false;
  }
  LibrariesQuiet quiet;
  const int scale = OpeningScale();
  // Hidden until its surface stands: drawing through GL may make the window anew, and only the
  // final window should ever be seen.
  window_ = SDL_CreateWindow(TitleForSdl(title_).c_str(), SDL_WINDOWPOS_CENTERED,
                             SDL_WINDOWPOS_CENTERED, kLogicalWidth * scale, kLogicalHeight * scale,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  SDL_Surface* drawing = nullptr;
  if (window_ != nullptr) {
    SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
    SDL_SetWindowMaximumSize(window_, kMaximumWidth, kMaximumHeight);
    SetIcon(window_);
    ChooseFramebuffer();
    drawing = SDL_GetWindowSurface(window_);
    // On the window that stands now: drawing through GL may have made it anew.
    NameWindow(window_, title_);
  }
  if (drawing == nullptr) {
    why = SdlError("cannot show the chart in a window");
    DestroyWindow();
    return false;
  }
  WatchForDestruction(window_);
  SDL_ShowWindow(window_);
  wake_fd_ = ConnectionFd(window_);
  pending_ = ScreenDelta{};
  drawn_on_ = nullptr;
  shown_any_ = false;
  redraw_ = true;
  close_reported_ = false;
  return true;
}

void SdlWindowView::TakeEvents(std::string& keys) {
  SDL_Event event;
  bool close_asked = false;
  while (SDL_PollEvent(&event) != 0) {
    TakeDestruction(event);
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
  // A window destroyed from outside is a closed one, whether its destruction or a refusal of a
  // request on it came first.
  if (WindowDestroyed()) close_asked = true;
  if (close_asked && !close_reported_) {
    keys += kCloseKey;
    close_reported_ = true;
  }
}

SdlWindowView::Change SdlWindowView::ChangeFrom(const ScreenDelta& changes, bool all) {
  Change change;
  if (all || changes.whole) {
    change.rows.fill(true);
    change.first_column = 0;
    change.last_column = kScreenWidth - 1;
    return change;
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    const ColumnSpan& span = changes.rows[static_cast<size_t>(y)];
    if (span.Empty()) continue;
    change.rows[static_cast<size_t>(y)] = true;
    change.first_column = std::min<int>(change.first_column, span.first);
    change.last_column = std::max<int>(change.last_column, span.last);
  }
  return change;
}

void SdlWindowView::MapPictureArea(int width, int height) {
  const PixelRect area = PictureAreaIn(width, height);
  source_columns_.resize(static_cast<size_t>(area.width));
  for (int x = 0; x < area.width; ++x) {
    source_columns_[static_cast<size_t>(x)] = SourceUnderCentre(x, area.width, kScreenWidth);
  }
  source_rows_.resize(static_cast<size_t>(area.height));
  for (int y = 0; y < area.height; ++y) {
    source_rows_[static_cast<size_t>(y)] = SourceUnderCentre(y, area.height, kScreenHeight);
  }
  drawn_width_ = width;
  drawn_height_ = height;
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

bool SdlWindowView::Present(const Surface& surface) {
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  if (target == nullptr) return false;
  // Drawn anew whole when the window asks, the colours change, or the surface is a new one (SDL
  // makes one for each size).
  const bool whole = redraw_ || !shown_any_ || pending_.whole || target != drawn_on_ ||
                     target->w != drawn_width_ || target->h != drawn_height_;
  if (whole) MapPictureArea(target->w, target->h);
  const Change change = ChangeFrom(pending_, whole);
  const PixelRect area = PictureAreaIn(target->w, target->h);
  // The picture's columns that show a changed one: first to end - 1.
  int first = 0;
  while (first < area.width && source_columns_[static_cast<size_t>(first)] < change.first_column) {
    ++first;
  }
  int end = first;
  while (end < area.width && source_columns_[static_cast<size_t>(end)] <= change.last_column) ++end;

  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
  if (whole) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  // Pixels of 32 bits, the desktop's usual, are written directly; others (a desktop of 16-bit
  // colour) are scaled as ARGB and converted by SDL.
  const int bytes = target->format->BytesPerPixel;
  const bool direct = bytes == 4;
  WindowColors colors{};
  const ShownPalette palette = ShownPaletteOf(surface);
  for (size_t color = 0; color < colors.size(); ++color) {
    const Rgb rgb = palette[color];
    colors[color] = direct ? SDL_MapRGB(target->format, rgb.r, rgb.g, rgb.b) : Argb(rgb);
  }
  if (!direct) staging_.resize(static_cast<size_t>(area.width) * 4);
  const auto pitch = static_cast<ptrdiff_t>(target->pitch);
  std::vector<SDL_Rect> handed;  // runs of window rows, in the window's pixels
  for (int y = 0; y < area.height && first < end; ++y) {
    const int source = source_rows_[static_cast<size_t>(y)];
    if (!change.rows[static_cast<size_t>(source)]) continue;
    uint8_t* row = static_cast<uint8_t*>(target->pixels) + (area.y + y) * pitch +
                   static_cast<ptrdiff_t>(area.x + first) * bytes;
    const uint8_t* source_row =
        surface.pixels.data() + static_cast<ptrdiff_t>(source) * kScreenWidth;
    if (y > 0 && source_rows_[static_cast<size_t>(y) - 1] == source) {
      // Scaled up, the row above shows the same surface row and was just drawn.
      std::memcpy(row, row - pitch, static_cast<size_t>(end - first) * static_cast<size_t>(bytes));
    } else if (direct) {
      ScaleRow(source_row, colors, source_columns_.data() + first, end - first, row);
    } else {
      ScaleRow(source_row, colors, source_columns_.data() + first, end - first, staging_.data());
      SDL_ConvertPixels(end - first, 1, SDL_PIXELFORMAT_ARGB8888, staging_.data(),
                        (end - first) * 4, target->format->format, row, target->pitch);
    }
    if (!handed.empty() && handed.back().y + handed.back().h == area.y + y) {
      ++handed.back().h;
    } else {
      handed.push_back(SDL_Rect{area.x + first, area.y + y, end - first, 1});
    }
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (whole) handed.assign(1, SDL_Rect{0, 0, target->w, target->h});

  pending_ = ScreenDelta{};
  drawn_on_ = target;
  // A change no window pixel shows (a row left out in a window smaller than the picture).
  if (handed.empty()) return true;
  if (SDL_UpdateWindowSurfaceRects(window_, handed.data(), static_cast<int>(handed.size())) != 0) {
    return false;
  }
  ++presents_;
  pixels_last_handed_over_ = 0;
  for (const SDL_Rect& rect : handed) {
    pixels_last_handed_over_ += static_cast<uint64_t>(rect.w) * static_cast<uint64_t>(rect.h);
  }
  return true;
}

void SdlWindowView::Refresh(const Surface& surface, const ScreenDelta& changes, std::string& keys) {
  if (window_ == nullptr) return;
  // Changes not yet shown wait here until a present shows them.
  pending_.Merge(changes);
  // Presenting may read events into Xlib's queue, where no wait would see them: the events are
  // taken again after each present.
  TakeEvents(keys);
  for (int round = 0; round < 3; ++round) {
    if (!redraw_ && shown_any_ && surface.version == shown_version_) return;
    if (!WithinMaximumSize()) return;
    // Without a surface (SDL could not make one at this size) the window is drawn whole later.
    if (!Present(surface)) {
      redraw_ = true;
      return;
    }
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
  if (window_ == nullptr || drawn_on_ == nullptr) return false;
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  if (target != drawn_on_ || target->w != drawn_width_ || target->h != drawn_height_) return false;
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
  width = target->w;
  height = target->h;
  std::vector<uint32_t> argb(static_cast<size_t>(width) * static_cast<size_t>(height));
  const bool read =
      SDL_ConvertPixels(width, height, target->format->format, target->pixels, target->pitch,
                        SDL_PIXELFORMAT_ARGB8888, argb.data(), width * 4) == 0;
  pixels.resize(argb.size());
  std::transform(argb.begin(), argb.end(), pixels.begin(), [](uint32_t value) {
    return Rgb{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
               static_cast<uint8_t>(value)};
  });
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  return read;
}

void SdlWindowView::DestroyWindow() {
  // The window's surface goes with it.
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  drawn_on_ = nullptr;
  wake_fd_ = -1;
}

void SdlWindowView::Close() { DestroyWindow(); }

}  // namespace murvex
