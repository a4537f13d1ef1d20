// The desktop window, on SDL's dummy video driver: what it presents, read back, and the keys
// and events it takes. The real X server's window is the end-to-end tests' subject.
#ifdef MURVEX_WITH_WINDOW

#include "platform/views/window/sdl_window_view.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/graph/graph.h"
#include "platform/graph/graph_fixture.h"
#include "platform/views/window/picture_area.h"
#include "platform/views/window/window_keys.h"
#include "support/x_window.h"
#include "support/xvfb_server.h"

namespace murvex::testing {
namespace {

TEST(PictureArea, FillsTheWindowAtFourToThreeAndCentres) {
  struct Case {
    int width, height;
    PictureArea expected;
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
    window.Refresh(CurrentSurface(), keys);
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
  // Quadrants in four colours in a frame two pixels wide, which survives scaling to half.
  static void DrawTestPicture() {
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

  SdlWindowView window;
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
Rgb PixelFor(const Shown& shown, const PictureArea& area, int x, int y) {
  const int wx = area.x + (2 * x + 1) * area.width / (2 * kScreenWidth);
  const int wy = area.y + (2 * y + 1) * area.height / (2 * kScreenHeight);
  return shown.At(wx, wy);
}

// Zero tolerance: nearest-neighbour scaling brings back every pixel exactly.
::testing::AssertionResult ShowsTheSurface(const Shown& shown, const PictureArea& area) {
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
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window.Window(), &width, &height);
  EXPECT_EQ(width * 3, height * 4) << width << " x " << height;
  EXPECT_EQ(width % 640, 0) << "a whole multiple of 640 x 480";
  EXPECT_TRUE(SDL_GetWindowFlags(window.Window()) & SDL_WINDOW_RESIZABLE);
  EXPECT_TRUE(window.CanShowGraphics());
}

TEST_F(SdlWindowViewTest, ShowsEveryPixelOfTheSurfaceScaledToFourToThree) {
  SDL_SetWindowSize(window.Window(), 640, 480);
  DrawTestPicture();
  Refresh();
  const Shown shown = ReadBack(window);
  ASSERT_EQ(shown.width, 640);
  ASSERT_EQ(shown.height, 480);
  EXPECT_TRUE(ShowsTheSurface(shown, PictureArea{0, 0, 640, 480}));
}

TEST_F(SdlWindowViewTest, AWideWindowLetterboxesThePicture) {
  SDL_SetWindowSize(window.Window(), 1000, 480);
  DrawTestPicture();
  Refresh();
  const Shown shown = ReadBack(window);
  ASSERT_EQ(shown.width, 1000);
  const PictureArea area = PictureAreaIn(1000, 480);
  ASSERT_EQ(area, (PictureArea{180, 0, 640, 480}));
  EXPECT_TRUE(ShowsTheSurface(shown, area));
  for (int y : {0, 240, 479}) {
    EXPECT_EQ(shown.At(area.x - 1, y), Rgb{}) << "the bar left of the picture is black";
    EXPECT_EQ(shown.At(area.x + area.width, y), Rgb{}) << "the bar right of it too";
  }
}

// A window smaller than the picture scales it down: all four quadrants and the frame on every
// edge are still there.
TEST_F(SdlWindowViewTest, ASmallWindowScalesThePictureDownRatherThanCropping) {
  SDL_SetWindowSize(window.Window(), 320, 240);
  DrawTestPicture();
  Refresh();
  const Shown shown = ReadBack(window);
  ASSERT_EQ(shown.width, 320);
  ASSERT_EQ(shown.height, 240);
  const Surface& surface = CurrentSurface();
  EXPECT_EQ(shown.At(80, 60), ShownRgb(surface, Red));
  EXPECT_EQ(shown.At(240, 60), ShownRgb(surface, Green));
  EXPECT_EQ(shown.At(80, 180), ShownRgb(surface, Blue));
  EXPECT_EQ(shown.At(240, 180), ShownRgb(surface, Yellow));
  EXPECT_EQ(shown.At(0, 120), ShownRgb(surface, Magenta)) << "left edge of the frame";
  EXPECT_EQ(shown.At(319, 120), ShownRgb(surface, Magenta)) << "right edge of the frame";
  EXPECT_EQ(shown.At(160, 0), ShownRgb(surface, Magenta)) << "top edge of the frame";
  EXPECT_EQ(shown.At(160, 239), ShownRgb(surface, Magenta)) << "bottom edge of the frame";
}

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

  SetColor(Blue);
  OutTextXY(20, 275, "1");
  Refresh();
  EXPECT_EQ(window.Presents(), first + 1) << "each change shows at once";

  PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
  Refresh();
  EXPECT_EQ(window.Presents(), first + 2) << "uncovered, it draws itself again";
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
    window.Refresh(*surface, keys);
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
  window.Refresh(*surface, keys);
  EXPECT_EQ(keys, "\x1b") << "the refresh after the wakeup took the close";
  window.Close();
  unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace murvex::testing

#endif  // MURVEX_WITH_WINDOW
