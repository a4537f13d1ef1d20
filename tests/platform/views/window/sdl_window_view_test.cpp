// The desktop window, on SDL's dummy video driver: what it presents, read back, and the keys
// and events it takes; on a real X server (Xvfb), what the server holds after a change and how
// its connection wakes a waiting key test. The program's own window is the end-to-end tests'.
#ifdef MURVEX_WITH_WINDOW

#include "platform/views/window/sdl_window_view.h"
#include "platform/graph/current_surface.h"
#include "platform/screen/screen_changes.h"
#include "platform/screen/shown_colors.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/graph/graph.h"
#include "platform/graph/graph_fixture.h"
#include "platform/screen/picture_area.h"
#include "platform/views/window/window_keys.h"
#include "support/rgb_image.h"
#include "support/surface_picture.h"
#include "support/x_window.h"
#include "support/xvfb_server.h"

namespace murvex::testing {
namespace {

TEST(PixelRect, FillsTheWindowAtFourToThreeAndCentres) {
  struct Case {
    int width, height;
    PixelRect expected;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},   {1280, 960, {0, 0, 1280, 960}},
      {800, 400, {133, 0, 533, 400}}, {640, 700, {0, 110, 640, 480}},
      {320, 240, {0, 0, 320, 240}},   {161, 120, {0, 0, 160, 120}},
      {0, 0, {0, 0, 0, 0}},           {-5, 100, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PictureAreaIn(c.width, c.height), c.expected) << c.width << " x " << c.height;
  }
}

std::string Pc(std::initializer_list<int> codes) {
  std::string out;
  for (int code : codes) out += static_cast<char>(code);
  return out;
}

TEST(WindowKeyTranslation, GiveThePcCharactersTheTerminalsKeysGive) {
  struct Case {
    SDL_Keycode key;
    Uint16 modifiers;
    std::string expected;
  };
  const Case cases[] = {
      {SDLK_UP, KMOD_NONE, Pc({0, 72})},
      {SDLK_DOWN, KMOD_LCTRL, Pc({0, 145})},
      {SDLK_LEFT, KMOD_LALT | KMOD_LCTRL, Pc({0, 155})},
      {SDLK_RIGHT, KMOD_RSHIFT, Pc({0, 77})},
      {SDLK_HOME, KMOD_RCTRL, Pc({0, 119})},
      {SDLK_PAGEUP, KMOD_LCTRL, Pc({0, 132})},
      {SDLK_DELETE, KMOD_NONE, Pc({0, 83})},
      {SDLK_F1, KMOD_NONE, Pc({0, 59})},
      {SDLK_F1, KMOD_LSHIFT, Pc({0, 84})},
      {SDLK_F10, KMOD_LCTRL, Pc({0, 103})},
      {SDLK_F10, KMOD_RALT, Pc({0, 113})},
      {SDLK_F11, KMOD_NONE, Pc({0, 133})},
      {SDLK_F12, KMOD_LSHIFT, Pc({0, 136})},
      {SDLK_KP_8, KMOD_NONE, Pc({0, 72})},  // the keypad without Num Lock moves
      {SDLK_KP_8, KMOD_NUM, ""},            // with it, types a digit as text
      {SDLK_KP_PERIOD, KMOD_NONE, Pc({0, 83})},
      {SDLK_ESCAPE, KMOD_NONE, "\x1b"},
      {SDLK_RETURN, KMOD_NONE, "\r"},
      {SDLK_KP_ENTER, KMOD_NUM, "\r"},
      {SDLK_BACKSPACE, KMOD_NONE, "\b"},
      {SDLK_TAB, KMOD_NONE, "\t"},
      {SDLK_TAB, KMOD_LSHIFT, Pc({0, 15})},
      {SDLK_c, KMOD_LCTRL, "\x03"},
      {SDLK_z, KMOD_RCTRL, "\x1a"},
      {SDLK_a, KMOD_NONE, ""},         // comes as text
      {SDLK_LSHIFT, KMOD_LSHIFT, ""},  // a modifier alone is no key
      {SDLK_CAPSLOCK, KMOD_NONE, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PcCharactersOfKey(c.key, c.modifiers), c.expected)
        << SDL_GetKeyName(c.key) << " with modifiers " << c.modifiers;
  }
}

TEST(WindowKeyTranslation, TextBecomesCharactersOfThePcSet) {
  EXPECT_EQ(PcCharactersOfText("x"), "x");
  EXPECT_EQ(PcCharactersOfText("A b"), "A b");
  EXPECT_EQ(PcCharactersOfText("é"), "\x82");
  EXPECT_EQ(PcCharactersOfText("ñ½"), "\xA4\xAB");
  EXPECT_EQ(PcCharactersOfText("€"), "?") << "not in the PC's set, still one key";
  EXPECT_EQ(PcCharactersOfText("\xC3"), "?") << "a cut-off character";
  EXPECT_EQ(PcCharactersOfText("\xFFz"), "?z");
}

// Quadrants in four colours in a frame two pixels wide, which survives scaling to half.
void DrawTestPicture() {
  SetBkColor(White);
  SetFillStyle(SolidFill, Red);
  Bar(0, 0, 319, 174);
  SetFillStyle(SolidFill, Green);
  Bar(320, 0, 639, 174);
  SetFillStyle(SolidFill, Blue);
  Bar(0, 175, 319, 349);
  SetFillStyle(SolidFill, Yellow);
  Bar(320, 175, 639, 349);
  SetColor(Magenta);
  for (int inset : {0, 1}) {
    Line(inset, inset, 639 - inset, inset);
    Line(639 - inset, inset, 639 - inset, 349 - inset);
    Line(639 - inset, 349 - inset, inset, 349 - inset);
    Line(inset, 349 - inset, inset, inset);
  }
  OutTextXY(300, 170, "MURVEX");
}

// Each test opens the window on the dummy driver with SDL's software renderer, whose
// presented pixels can be read back.
class SdlWindowViewTest : public GraphTest {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    GraphTest::SetUp();
    std::string why;
    ASSERT_TRUE(window.Start(why)) << why;
    ASSERT_TRUE(window.Open(why)) << why;
  }
  void TearDown() override {
    window.Close();
    GraphTest::TearDown();
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_RENDER_DRIVER");
  }
  std::string Refresh() {
    std::string keys;
    window.Refresh(CurrentSurface(), changes.Take(CurrentSurface()), keys);
    return keys;
  }
  void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
  void PushWindowEvent(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = static_cast<Uint8>(id);
    event.window.windowID = SDL_GetWindowID(window.Window());
    Push(event);
  }
  SdlWindowView window;
  ScreenChanges changes;  // as the event pump keeps it
};

struct Shown {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
  Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Shown ReadBack(SdlWindowView& window) {
  Shown shown;
  EXPECT_TRUE(window.ReadShownPixels(shown.width, shown.height, shown.pixels)) << SDL_GetError();
  return shown;
}

// The window's pixel that stands for the surface's pixel (x, y), in a picture placed at `area`:
// the one whose centre lies nearest to the centre of that pixel, scaled.
Rgb PixelFor(const Shown& shown, const PixelRect& area, int x, int y) {
  const int wx = area.x + (2 * x + 1) * area.width / (2 * kScreenWidth);
  const int wy = area.y + (2 * y + 1) * area.height / (2 * kScreenHeight);
  return shown.At(wx, wy);
}

// Zero tolerance: nearest-neighbour scaling brings back every pixel exactly.
::testing::AssertionResult ShowsTheSurface(const Shown& shown, const PixelRect& area) {
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const Rgb want = ShownRgb(CurrentSurface(), CurrentSurface().At(x, y));
      const Rgb got = PixelFor(shown, area, x, y);
      if (got != want) {
        return ::testing::AssertionFailure()
               << "surface pixel (" << x << ", " << y << ") shows " << int{got.r} << ","
               << int{got.g} << "," << int{got.b} << " instead of " << int{want.r} << ","
               << int{want.g} << "," << int{want.b};
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(SdlWindowViewTest, OpensTitledAtFourToThree) {
  EXPECT_STREQ(SDL_GetWindowTitle(window.Window()), "MURVEX");
  window.SetCaption("C: /");
  EXPECT_STREQ(SDL_GetWindowTitle(window.Window()), "MURVEX \u2014 C: /");
  window.SetCaption("");
  EXPECT_STREQ(SDL_GetWindowTitle(window.Window()), "MURVEX");
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window.Window(), &width, &height);
  EXPECT_EQ(width * 3, height * 4) << width << " x " << height;
  EXPECT_EQ(width % 640, 0) << "a whole multiple of 640 x 480";
  EXPECT_TRUE(SDL_GetWindowFlags(window.Window()) & SDL_WINDOW_RESIZABLE);
  EXPECT_TRUE(window.CanShowGraphics());
}

struct ScalingCase {
  const char* name;
  int width, height;  // the window's
  PixelRect area;     // where the picture goes in it
  // Nearest-neighbour scaling up brings back every pixel; scaled down, only the quadrants and the
  // two-pixel frame are sure to stay.
  bool every_pixel;
};

class SdlWindowScaling : public SdlWindowViewTest,
                         public ::testing::WithParamInterface<ScalingCase> {};

// The picture fills the largest 4:3 area of the window, centred, with black bars beside it; a
// window smaller than the picture scales it down rather than cropping it.
TEST_P(SdlWindowScaling, ShowsTheWholePictureAtFourToThree) {
  const ScalingCase& c = GetParam();
  SDL_SetWindowSize(window.Window(), c.width, c.height);
  DrawTestPicture();
  Refresh();
  const Shown shown = ReadBack(window);
  ASSERT_EQ(shown.width, c.width);
  ASSERT_EQ(shown.height, c.height);
  const PixelRect area = PictureAreaIn(c.width, c.height);
  ASSERT_EQ(area, c.area);
  if (c.every_pixel) {
    EXPECT_TRUE(ShowsTheSurface(shown, area));
  }

  const Surface& surface = CurrentSurface();
  const int left = area.x + area.width / 4;
  const int right = area.x + area.width * 3 / 4;
  const int top = area.y + area.height / 4;
  const int bottom = area.y + area.height * 3 / 4;
  EXPECT_EQ(shown.At(left, top), ShownRgb(surface, Red));
  EXPECT_EQ(shown.At(right, top), ShownRgb(surface, Green));
  EXPECT_EQ(shown.At(left, bottom), ShownRgb(surface, Blue));
  EXPECT_EQ(shown.At(right, bottom), ShownRgb(surface, Yellow));
  const int middle_x = area.x + area.width / 2;
  const int middle_y = area.y + area.height / 2;
  EXPECT_EQ(shown.At(area.x, middle_y), ShownRgb(surface, Magenta)) << "left edge of the frame";
  EXPECT_EQ(shown.At(area.x + area.width - 1, middle_y), ShownRgb(surface, Magenta))
      << "right edge of the frame";
  EXPECT_EQ(shown.At(middle_x, area.y), ShownRgb(surface, Magenta)) << "top edge of the frame";
  EXPECT_EQ(shown.At(middle_x, area.y + area.height - 1), ShownRgb(surface, Magenta))
      << "bottom edge of the frame";
  if (area.x > 0) {
    for (int y : {0, c.height / 2, c.height - 1}) {
      EXPECT_EQ(shown.At(area.x - 1, y), Rgb{}) << "the bar left of the picture is black";
      EXPECT_EQ(shown.At(area.x + area.width, y), Rgb{}) << "the bar right of it too";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, SdlWindowScaling,
                         ::testing::Values(ScalingCase{"Exact", 640, 480, {0, 0, 640, 480}, true},
                                           ScalingCase{"Wide", 1000, 480, {180, 0, 640, 480}, true},
                                           ScalingCase{"Small", 320, 240, {0, 0, 320, 240}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Presenting costs work; nothing changed and no event came, so nothing is done.
TEST_F(SdlWindowViewTest, PresentsOnlyWhenTheSurfaceChangesOrTheWindowAsks) {
  // The events of the window's opening (shown, exposed) are taken first: on a busy machine they
  // may come in later than the first refresh.
  Refresh();
  Refresh();
  const uint64_t first = window.Presents();
  EXPECT_GE(first, 1U);
  for (int i = 0; i < 20; ++i) Refresh();
  EXPECT_EQ(window.Presents(), first) << "an idle chart presents nothing";

  int width = 0;
  int height = 0;
  SDL_GetWindowSizeInPixels(window.Window(), &width, &height);
  const auto whole = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);

  SetColor(Blue);
  OutTextXY(20, 275, "1");
  Refresh();
  EXPECT_EQ(window.Presents(), first + 1) << "each change shows at once";
  EXPECT_GT(window.PixelsLastHandedOver(), 0U);
  EXPECT_LT(window.PixelsLastHandedOver(), whole / 20) << "one character is handed over alone";

  PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
  Refresh();
  EXPECT_EQ(window.Presents(), first + 2) << "uncovered, it draws itself again";
  EXPECT_EQ(window.PixelsLastHandedOver(), whole) << "all of it";
  Refresh();
  EXPECT_EQ(window.Presents(), first + 2);
}

TEST_F(SdlWindowViewTest, KeysTypedInTheWindowAreKeysOfTheProgram) {
  Refresh();
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = SDL_GetWindowID(window.Window());
  key.key.keysym.sym = SDLK_F1;
  key.key.keysym.mod = KMOD_NONE;
  Push(key);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.windowID = key.key.windowID;
  SDL_strlcpy(text.text.text, "x", sizeof text.text.text);
  Push(text);
  EXPECT_EQ(Refresh(), Pc({0, 59, 'x'}));
  EXPECT_EQ(Refresh(), "");
}

// Closing the window counts as a key, once, so the chart ends with the report.
TEST_F(SdlWindowViewTest, ClosingTheWindowCountsAsOneKey) {
  Refresh();
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  EXPECT_EQ(Refresh(), "\x1b");
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  EXPECT_EQ(Refresh(), "");
}

TEST_F(SdlWindowViewTest, AClosedWindowTakesNoEventsAndShowsNothing) {
  window.Close();
  EXPECT_EQ(window.Window(), nullptr);
  const uint64_t presents = window.Presents();
  SetColor(Blue);
  OutTextXY(0, 0, "x");
  EXPECT_EQ(Refresh(), "");
  EXPECT_EQ(window.Presents(), presents);
  // It opens again, as InitGraph after CloseGraph would.
  std::string why;
  ASSERT_TRUE(window.Open(why)) << why;
  Refresh();
  EXPECT_EQ(window.Presents(), presents + 1);
}

// Where SDL can say on what the window's events arrive, a sleeping key test waits on it; on the
// dummy desktop it cannot, and the key test looks again soon.
TEST_F(SdlWindowViewTest, WithoutADescriptorTheKeyTestLooksAgainSoon) {
  const ScreenView::Wakeup wakeup = window.WakeupSource();
  EXPECT_EQ(wakeup.fd, -1);
  EXPECT_EQ(wakeup.max_wait_ms, SdlWindowView::kUnwaitableEventIntervalMs);
  EXPECT_TRUE(window.TakesKeys());
  window.Close();
  EXPECT_FALSE(window.TakesKeys()) << "a closed window takes no keys";
}

// On X11 the window's connection wakes a sleeping key test: once every event is taken it stays
// quiet, a close request from the desktop makes it readable, and the next refresh takes that.
TEST(SdlWindowViewOnX11, TheConnectionWakesTheKeyTestForAnEventAndOnlyThen) {
  ScreenChanges changes;
  XvfbServer server;
  if (server.Absent()) GTEST_SKIP() << server.Error();
  ASSERT_EQ(server.Error(), "");
  setenv("DISPLAY", server.Display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  auto surface = std::make_unique<Surface>();
  SdlWindowView window;
  std::string why;
  ASSERT_TRUE(window.Start(why)) << why;
  ASSERT_TRUE(window.Open(why)) << why;
  const int fd = window.WakeupSource().fd;
  ASSERT_GE(fd, 0) << "no descriptor for the X connection";
  EXPECT_EQ(window.WakeupSource().max_wait_ms, -1);

  // The window's own opening events come in for a while: wait for a quiet connection.
  std::string keys;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool quiet = false;
  while (!quiet && std::chrono::steady_clock::now() < give_up) {
    window.Refresh(*surface, changes.Take(*surface), keys);
    pollfd ready{fd, POLLIN, 0};
    quiet = poll(&ready, 1, 300) == 0;
  }
  ASSERT_TRUE(quiet) << "the connection never went quiet";
  EXPECT_EQ(keys, "");

  XWindowClient desktop(server.Display());
  auto shown = desktop.WaitForWindowOf(getpid(), std::chrono::seconds(10));
  ASSERT_TRUE(shown.has_value()) << "no window of this process on the server";
  ASSERT_TRUE(desktop.RequestClose(*shown));
  pollfd ready{fd, POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, 30000), 1) << "the close request did not wake the wait";
  window.Refresh(*surface, changes.Take(*surface), keys);
  EXPECT_EQ(keys, "\x1b") << "the refresh after the wakeup took the close";
  window.Close();
  unsetenv("SDL_VIDEODRIVER");
}

// The window on a real X server, read back by another client as the desktop holds it. What a
// change hands over is only the rows it touched; the server must then hold exactly the whole
// surface scaled, which a wrong mapping of the changed rows or columns would spoil. On a screen of
// 24 bits the window's pixels are written directly, on one of 16 bits through SDL's conversion;
// with a driver named in SDL_RENDER_DRIVER SDL carries them through that (here Mesa's GL).
struct X11Case {
  const char* name;
  int depth;
  const char* render_driver;   // null: the program's own choice
  bool hands_over_rows_alone;  // SDL's GL path draws its whole picture again for any change
};
void PrintTo(const X11Case& c, std::ostream* os) { *os << c.name; }

class SdlWindowViewOnX11Test : public GraphTest, public ::testing::WithParamInterface<X11Case> {
 protected:
  void SetUp() override {
    GraphTest::SetUp();
    if (server.Absent()) GTEST_SKIP() << server.Error();
    ASSERT_EQ(server.Error(), "");
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (GetParam().render_driver != nullptr)
      setenv("SDL_RENDER_DRIVER", GetParam().render_driver, 1);
    std::string why;
    ASSERT_TRUE(window.Start(why)) << why;
    ASSERT_TRUE(window.Open(why)) << why;
    desktop = std::make_unique<XWindowClient>(server.Display());
    ASSERT_TRUE(desktop->Connected());
    const auto found = desktop->WaitForWindowOf(getpid(), std::chrono::seconds(10));
    ASSERT_TRUE(found.has_value()) << "no window of this process on the server";
    id = *found;
  }
  void TearDown() override {
    window.Close();
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_RENDER_DRIVER");
    GraphTest::TearDown();
  }
  void Refresh() {
    std::string keys;
    window.Refresh(CurrentSurface(), changes.Take(CurrentSurface()), keys);
  }
  // Takes the window's events until its connection stays quiet: the opening's and a resize's
  // events come in for a while, and each may have the window drawn again.
  ::testing::AssertionResult UntilQuiet() {
    const int fd = window.WakeupSource().fd;
    if (fd < 0) return ::testing::AssertionFailure() << "no descriptor for the X connection";
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < give_up) {
      Refresh();
      pollfd ready{fd, POLLIN, 0};
      if (poll(&ready, 1, 300) == 0) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the connection never went quiet";
  }
  RgbImage Held() {
    auto image = desktop->Capture(id);
    EXPECT_TRUE(image.has_value()) << "the window cannot be read";
    return image.value_or(RgbImage{});
  }

  // How far a channel may be from the surface's colour: at 16 bits the server keeps 5 or 6 bits.
  int Tolerance() const { return GetParam().depth == 24 ? 0 : 8; }

  XvfbServer server{GetParam().depth};
  std::unique_ptr<XWindowClient> desktop;
  XWindowClient::WindowId id = 0;
  SdlWindowView window;
  ScreenChanges changes;  // as the event pump keeps it
};

// What a window of `width` x `height` must show of the current surface: the picture at 4:3 in the
// middle, each of its pixels the surface pixel under the pixel's centre, black beside it.
RgbImage SurfaceScaledTo(int width, int height) {
  const PixelRect area = PictureAreaIn(width, height);
  RgbImage image{width, height, std::vector<Rgb>(static_cast<size_t>(width) * height)};
  for (int y = area.y; y < area.y + area.height; ++y) {
    const double centre_y = (y - area.y + 0.5) * kScreenHeight / area.height;
    for (int x = area.x; x < area.x + area.width; ++x) {
      const double centre_x = (x - area.x + 0.5) * kScreenWidth / area.width;
      image.pixels[static_cast<size_t>(y) * width + x] =
          ShownRgb(CurrentSurface(),
                   CurrentSurface().At(static_cast<int>(centre_x), static_cast<int>(centre_y)));
    }
  }
  return image;
}

bool Near(Rgb got, Rgb want, int tolerance) {
  return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
         std::abs(got.b - want.b) <= tolerance;
}

// Every pixel of the window, each channel within `tolerance`; on failure both images are saved.
::testing::AssertionResult HoldsTheSurfaceScaled(const RgbImage& held, const std::string& name,
                                                 int tolerance) {
  const RgbImage want = SurfaceScaledTo(held.width, held.height);
  for (int y = 0; y < held.height; ++y) {
    for (int x = 0; x < held.width; ++x) {
      const Rgb got = held.At(x, y);
      const Rgb expected = want.At(x, y);
      if (Near(got, expected, tolerance)) continue;
      WritePng(name + "_held.png", held);
      WritePng(name + "_wanted.png", want);
      return ::testing::AssertionFailure()
             << "the " << held.width << " x " << held.height << " window's pixel (" << x << ", "
             << y << ") is " << int{got.r} << "," << int{got.g} << "," << int{got.b}
             << " instead of " << int{expected.r} << "," << int{expected.g} << ","
             << int{expected.b} << " (saved as " << name << "_held.png and _wanted.png)";
    }
  }
  return ::testing::AssertionSuccess();
}

// A clock tick's change: the seconds' digits in a new colour, a few columns of a few rows.
void TickTheClock(int tick) {
  SetFillStyle(SolidFill, static_cast<uint8_t>(1 + tick % 14));
  Bar(195, 270, 205, 290);
  SetColor(static_cast<uint8_t>(15 - tick % 14));
  OutTextXY(188, 275, std::to_string(10 + tick));
}

// The picture's four corner pixels, which lie on the first and last rows and columns.
void MarkTheCorners(int tick) {
  const auto color = static_cast<uint8_t>(1 + (tick + 7) % 14);
  for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 349}, {639, 349}}) {
    SetFillStyle(SolidFill, color);
    Bar(x, y, x, y);
  }
}

TEST_P(SdlWindowViewOnX11Test, AfterAFewRowsChangedTheServerHoldsExactlyTheSurfaceScaled) {
  DrawTestPicture();
  ASSERT_TRUE(UntilQuiet());
  // As it opened, then resized to odd scales both ways, letterboxed, and smaller than the picture.
  const std::pair<int, int> sizes[] = {{0, 0}, {1022, 767}, {1000, 480}, {333, 250}};
  int tick = 0;
  for (auto [width, height] : sizes) {
    if (width > 0) {
      desktop->Resize(id, width, height);
      ASSERT_TRUE(UntilQuiet());
    }
    const RgbImage drawn = Held();
    ASSERT_TRUE(width == 0 || (drawn.width == width && drawn.height == height))
        << drawn.width << " x " << drawn.height;
    const std::string name = std::string("window_") + GetParam().name + "_" +
                             std::to_string(drawn.width) + "x" + std::to_string(drawn.height);
    ASSERT_TRUE(HoldsTheSurfaceScaled(drawn, name, Tolerance())) << "drawn whole";
    const auto whole = static_cast<uint64_t>(drawn.width) * static_cast<uint64_t>(drawn.height);
    for (void (*change)(int) : {TickTheClock, MarkTheCorners}) {
      const uint64_t presents = window.Presents();
      change(++tick);
      Refresh();
      ASSERT_EQ(window.Presents(), presents + 1) << "the change was not shown";
      EXPECT_LT(window.PixelsLastHandedOver(), whole / 4)
          << "more than the changed rows were handed over";
      ASSERT_TRUE(HoldsTheSurfaceScaled(Held(), name + "_tick" + std::to_string(tick), Tolerance()))
          << "after change " << tick;
    }
  }
}

// Seen from the server: what did not change is not handed over again, so paint that another
// client puts on the window stays there, except where a change is drawn; uncovering the window
// has all of it drawn again.
TEST_P(SdlWindowViewOnX11Test, OnlyWhatChangedIsHandedOverAndAnExposeDrawsItAllAgain) {
  DrawTestPicture();
  ASSERT_TRUE(UntilQuiet());
  desktop->Paint(id, Rgb{0x12, 0x34, 0x56});
  RgbImage held = Held();
  ASSERT_GT(held.width, 0);
  const Rgb paint = held.At(0, 0);  // as the server keeps it
  ASSERT_TRUE(Near(paint, Rgb{0x12, 0x34, 0x56}, Tolerance()));
  for (int i = 0; i < 5; ++i) Refresh();
  held = Held();
  for (const Rgb& pixel : held.pixels) {
    ASSERT_EQ(pixel, paint) << "an unchanged surface was handed over again";
  }

  TickTheClock(1);
  Refresh();
  held = Held();
  const PixelRect area = PictureAreaIn(held.width, held.height);
  const RgbImage want = SurfaceScaledTo(held.width, held.height);
  // The window pixels that show the changed rectangle's surface pixels show them now.
  for (int y = 270; y <= 290; ++y) {
    for (int x = 195; x <= 205; ++x) {
      const int wx = area.x + (2 * x + 1) * area.width / (2 * kScreenWidth);
      const int wy = area.y + (2 * y + 1) * area.height / (2 * kScreenHeight);
      ASSERT_TRUE(Near(held.At(wx, wy), want.At(wx, wy), Tolerance()))
          << "surface pixel (" << x << ", " << y << ")";
    }
  }
  if (GetParam().hands_over_rows_alone) {
    for (int x : {0, held.width / 2, held.width - 1}) {
      EXPECT_EQ(held.At(x, 0), paint) << "the top row was handed over again";
      EXPECT_EQ(held.At(x, held.height - 1), paint) << "the bottom row too";
    }
  }

  desktop->Uncover(id);
  ASSERT_TRUE(UntilQuiet());
  EXPECT_TRUE(HoldsTheSurfaceScaled(Held(), "window_exposed", Tolerance()));
}

INSTANTIATE_TEST_SUITE_P(Ways, SdlWindowViewOnX11Test,
                         ::testing::Values(X11Case{"Direct24Bit", 24, nullptr, true},
                                           X11Case{"Direct16Bit", 16, nullptr, true},
                                           X11Case{"OpenGl", 24, "opengl", false}),
                         [](const ::testing::TestParamInfo<X11Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace murvex::testing

#endif  // MURVEX_WITH_WINDOW
