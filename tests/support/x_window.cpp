/*
 * Drives windows on an X server over one Xlib connection: it searches the window tree, reads
 * pixels and properties, and sends changes and events. A single search walks the tree from the
 * root, and the waiting calls repeat it with a predicate on the title or process id until it
 * succeeds or a deadline passes. Picture waits likewise repeat a capture, which turns server
 * pixels into 8-bit RGB through the image's colour masks. Requests on a vanished window show up as
 * failed return values, because the constructor replaces Xlib's error handler.
 */
#include "support/x_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>

#include <thread>
#include <vector>

namespace murvex::testing {

namespace {

using Clock = std::chrono::steady_clock;
// The search for a window runs again as soon as the root tells of a window's coming, mapping,
// reparenting or change of size; and at this interval, for a window that comes where the root tells
// nothing (inside a window manager's frame).
constexpr std::chrono::milliseconds kPollInterval{10};

// A window that goes away while the test looks at it is no reason to end the test program,
// which Xlib's own handler would do.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

std::string TitleOf(Display* display, Window window) {
  // The desktop's UTF-8 title, where the window has one; else the old one, in Latin-1.
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* utf8 = nullptr;
  // The length 4096 counts 32-bit units, so up to 16384 bytes are read. A property of another type
  // comes back with a count of 0, which leaves the title empty and falls through to the old name.
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 4096,
                         False, XInternAtom(display, "UTF8_STRING", False), &type, &format, &count,
                         &after, &utf8) == Success &&
      utf8 != nullptr) {
    std::string title(reinterpret_cast<const char*>(utf8), count);
    XFree(utf8);
    if (format == 8 && !title.empty()) return title;
  }
  char* name = nullptr;
  if (XFetchName(display, window, &name) == 0 || name == nullptr) return {};
  std::string title(name);
  XFree(name);
  return title;
}

// IsViewable needs every ancestor to be mapped too, so a mapped window inside an unmapped frame
// does not count.
bool Mapped(Display* display, Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

// The lowest position of the highest set bit of a colour mask, to read a channel out of a pixel.
int ShiftOf(unsigned long mask) {
  // Counts the zero bits below the mask's lowest set bit: 0xff00 gives 8. A mask of 0 gives 0
  // instead of looping for ever.
  int shift = 0;
  while (mask != 0 && (mask & 1UL) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Stretches a channel of any width to 0..255. With mask 0xf800 the top value is 31, so a raw 16
// becomes 16 * 255 / 31 = 131. An empty mask gives 0 and avoids the division by zero.
uint8_t Channel(unsigned long pixel, unsigned long mask) {
  const unsigned long value = (pixel & mask) >> ShiftOf(mask);
  const unsigned long top = mask >> ShiftOf(mask);
  return static_cast<uint8_t>(top == 0 ? 0 : value * 255 / top);
}

}  // namespace

XWindowClient::XWindowClient(const std::string& display) {
  // The handler is global to the process, so it also governs other Xlib connections and stays in
  // place after this object is gone.
  XSetErrorHandler(IgnoreErrors);
  display_ = XOpenDisplay(display.c_str());
}

XWindowClient::~XWindowClient() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

// Depth-first search with an explicit stack, the root included. XQueryTree lists children from
// bottom to top and the stack pops its last entry first, so among siblings the topmost is tried
// first. A window that vanishes during the walk merely adds no children.
std::optional<XWindowClient::WindowId> XWindowClient::Find(
    const std::function<bool(WindowId)>& wanted) {
  if (display_ == nullptr) return std::nullopt;
  std::vector<Window> pending = {DefaultRootWindow(display_)};
  while (!pending.empty()) {
    const Window window = pending.back();
    pending.pop_back();
    if (wanted(window) && Mapped(display_, window)) return window;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, window, &root, &parent, &children, &count) != 0) {
      pending.insert(pending.end(), children, children + count);
      if (children != nullptr) XFree(children);
    }
  }
  return std::nullopt;
}

bool XWindowClient::HasWindow(const std::string& title) {
  return Find([&](WindowId window) { return TitleOf(display_, window) == title; }).has_value();
}

std::optional<XWindowClient::WindowId> XWindowClient::WaitForWindow(
    const std::string& title, std::chrono::milliseconds timeout) {
  return WaitFor([&](WindowId window) { return TitleOf(display_, window) == title; }, timeout);
}

std::optional<XWindowClient::WindowId> XWindowClient::WaitForWindowOf(
    long pid, std::chrono::milliseconds timeout) {
  const Atom pid_atom = XInternAtom(display_, "_NET_WM_PID", False);
  return WaitFor(
      [&](WindowId window) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // The data is null where the window lacks the property, and a property of another type
        // gives a count of 0, so neither matches. The comparison ends before the data is freed.
        const bool found = XGetWindowProperty(display_, window, pid_atom, 0, 1, False, XA_CARDINAL,
                                              &type, &format, &count, &after, &data) == Success &&
                           data != nullptr && format == 32 && count == 1 &&
                           static_cast<long>(*reinterpret_cast<unsigned long*>(data)) == pid;
        if (data != nullptr) XFree(data);
        return found;
      },
      timeout);
}

std::optional<XWindowClient::WindowId> XWindowClient::WaitFor(
    const std::function<bool(WindowId)>& wanted, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  if (display_ == nullptr) return std::nullopt;
  const Window root = DefaultRootWindow(display_);
  // Selected before the first search, so that a window arriving between a search and the poll
  // leaves an event that ends the poll early.
  XSelectInput(display_, root, SubstructureNotifyMask);
  XFlush(display_);
  while (true) {
    std::optional<WindowId> window = Find(wanted);
    const auto now = Clock::now();
    // Tested after the search, so even a timeout of zero searches once, and a window found past
    // the deadline is still returned.
    if (window || now >= deadline) {
      XSelectInput(display_, root, NoEventMask);
      return window;
    }
    // Events already in Xlib's own queue would not make the socket readable, so polling then could
    // sleep through them.
    if (XPending(display_) == 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
      pollfd ready{ConnectionNumber(display_), POLLIN, 0};
      // The cast to milliseconds rounds down; the extra 1 keeps a remainder of 0.4 ms from
      // becoming a poll of 0, which would spin.
      poll(&ready, 1, static_cast<int>(std::min(left, kPollInterval).count()) + 1);
    }
    // The events serve only to wake the loop, so their contents are dropped. One search answers
    // the whole batch, and any left queued would make the next round skip its poll.
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
    }
  }
}

std::optional<std::pair<int, int>> XWindowClient::SizeOf(WindowId window) {
  XWindowAttributes attributes{};
  if (display_ == nullptr || XGetWindowAttributes(display_, window, &attributes) == 0) {
    return std::nullopt;
  }
  return std::pair{attributes.width, attributes.height};
}

std::optional<XWindowClient::Icon> XWindowClient::IconOf(WindowId window) {
  if (display_ == nullptr) return std::nullopt;
  const Atom property = XInternAtom(display_, "_NET_WM_ICON", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, window, property, 0, 1 << 20, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) != Success ||
      data == nullptr) {
    return std::nullopt;
  }
  // Xlib hands 32-bit items of a property to the client as longs.
  const auto* items = reinterpret_cast<const unsigned long*>(data);
  std::optional<Icon> icon;
  // The first two items are width and height, then come the pixels: a 48 x 48 image needs 2304 of
  // them, so a count of at least 2306. Testing count >= 2 first keeps the unsigned count - 2 from
  // wrapping. Items beyond the first image are ignored.
  if (format == 32 && count >= 2 && items[0] * items[1] <= count - 2) {
    icon =
        Icon{.width = static_cast<int>(items[0]), .height = static_cast<int>(items[1]), .argb = {}};
    for (unsigned long i = 0; i < items[0] * items[1]; ++i) {
      icon->argb.push_back(static_cast<uint32_t>(items[2 + i]));
    }
  }
  XFree(data);
  return icon;
}

std::optional<RgbImage> XWindowClient::Capture(WindowId window) {
  const auto size = SizeOf(window);
  if (!size) return std::nullopt;
  return Capture(window, 0, 0, size->first, size->second);
}

std::optional<RgbImage> XWindowClient::Capture(WindowId window, int x, int y, int width,
                                               int height) {
  if (display_ == nullptr || width <= 0 || height <= 0) return std::nullopt;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display_, window, &attributes) == 0 ||
      attributes.map_state != IsViewable) {
    return std::nullopt;
  }
  // Returns null when the rectangle reaches outside the window, or when the window went away after
  // the check above.
  XImage* image = XGetImage(display_, window, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  RgbImage rgb;
  rgb.width = width;
  rgb.height = height;
  rgb.pixels.reserve(static_cast<size_t>(width) * height);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const unsigned long pixel = XGetPixel(image, column, row);
      rgb.pixels.push_back(Rgb{Channel(pixel, image->red_mask), Channel(pixel, image->green_mask),
                               Channel(pixel, image->blue_mask)});
    }
  }
  XDestroyImage(image);
  return rgb;
}

// An image returned does not prove that `done` held: on timeout the last one read comes back, so
// callers must check it themselves. The result is empty only if no capture succeeded. The deadline
// is tested after the capture, so at least one is tried.
std::optional<RgbImage> XWindowClient::WaitForPicture(
    WindowId window, const std::function<bool(const RgbImage&)>& done,
    std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::optional<RgbImage> last;
  while (true) {
    if (auto image = Capture(window)) {
      last = std::move(image);
      if (done(*last)) return last;
    }
    if (Clock::now() >= deadline) return last;
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::optional<RgbImage> XWindowClient::WaitForSettledPicture(
    WindowId window, const std::function<bool(const RgbImage&)>& done,
    std::chrono::milliseconds settle, std::chrono::milliseconds timeout) {
  // The result is dropped, so the settle pause follows even a timeout. The second wait starts a
  // fresh timeout, so the whole call can take about twice `timeout` plus `settle`.
  WaitForPicture(window, done, timeout);
  std::this_thread::sleep_for(settle);
  return WaitForPicture(window, done, timeout);
}

void XWindowClient::Resize(WindowId window, int width, int height) {
  if (display_ == nullptr) return;
  XMoveResizeWindow(display_, window, 0, 0, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
  // Waits until the server has handled the request, not until the owner has redrawn at the new
  // size.
  XSync(display_, False);
}

void XWindowClient::Paint(WindowId window, Rgb color) {
  if (display_ == nullptr) return;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display_, window, &attributes) == 0) return;
  const Visual* visual = attributes.visual;
  // The reverse of Channel, rounding down: 128 under mask 0xf800 becomes 128 * 31 / 255 = 15,
  // placed as 0x7800. Channel reads that back as 123, so narrow channels do not return the exact
  // colour.
  auto place = [](uint8_t channel, unsigned long mask) {
    const unsigned long top = mask >> ShiftOf(mask);
    return (channel * top / 255) << ShiftOf(mask);
  };
  const unsigned long pixel = place(color.r, visual->red_mask) |
                              place(color.g, visual->green_mask) |
                              place(color.b, visual->blue_mask);
  GC gc = XCreateGC(display_, window, 0, nullptr);
  XSetForeground(display_, gc, pixel);
  XFillRectangle(display_, window, gc, 0, 0, static_cast<unsigned>(attributes.width),
                 static_cast<unsigned>(attributes.height));
  XFreeGC(display_, gc);
  XSync(display_, False);
}

void XWindowClient::Uncover(WindowId window) {
  if (display_ == nullptr) return;
  // A width and height of 0 reach to the window's right and bottom edges, and True asks for the
  // Expose events.
  XClearArea(display_, window, 0, 0, 0, 0, True);
  XSync(display_, False);
}

bool XWindowClient::RequestClose(WindowId window) {
  if (display_ == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  // True means that the event was sent, not that the window closed.
  const bool sent = XSendEvent(display_, window, False, NoEventMask, &event) != 0;
  XSync(display_, False);
  return sent;
}

}  // namespace murvex::testing
