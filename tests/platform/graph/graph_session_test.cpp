// The screen's life: detection, InitGraph through the view, GraphDefaults' error on a screen that
// did not open, CloseGraph back to a cleared text screen, and the reset between runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/console/text_console.h"
#include "platform/graph/current_surface.h"
#include "platform/graph/graph.h"
#include "platform/graph/graph_fixture.h"
#include "support/program_run.h"

namespace murvex::testing {
namespace {

// A screen that has not been opened, on a host and a view the test controls.
class ClosedScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = CurrentRuntime();
    CurrentRuntime() = Runtime{.host = &host, .view = &view};
    ResetGraphics();
    ResetTextConsole();
  }
  void TearDown() override {
    ResetGraphics();
    CurrentRuntime() = saved_;
  }

  ScriptedHost host;
  RecordingView view;

 private:
  Runtime saved_;
};

TEST_F(ClosedScreenTest, DetectGraphReportsWhetherTheViewCanShowGraphics) {
  struct Case {
    bool can_show;
    int16_t driver, mode;
  };
  for (const Case& c : {Case{true, VGA, VGAMed}, Case{false, grNotDetected, 0}}) {
    view.can_show_graphics = c.can_show;
    int16_t driver = 77, mode = 77;
    DetectGraph(driver, mode);
    EXPECT_EQ(driver, c.driver) << c.can_show;
    EXPECT_EQ(mode, c.mode) << c.can_show;
  }
  EXPECT_EQ(view.open_calls, 0);
  EXPECT_FALSE(GraphicsScreenOpen());
}

TEST_F(ClosedScreenTest, RegisterBGIdriverKnowsOnlyTheBuiltInDriver) {
  EXPECT_GE(RegisterBGIdriver(&EgaVgaDriver), 0);
  const BgiDriver other{"OTHER"};
  EXPECT_LT(RegisterBGIdriver(&other), 0);
  EXPECT_LT(RegisterBGIdriver(nullptr), 0);
}

// Opening clears whatever an earlier screen left and starts from GraphDefaults' state.
TEST_F(ClosedScreenTest, InitGraphOpensACleanScreen) {
  for (const int16_t driver_asked : {EGA, VGA}) {
    int16_t driver = driver_asked, mode = 1;
    InitGraph(driver, mode, "C:\\");
    ASSERT_TRUE(GraphicsScreenOpen());
    EXPECT_EQ(CountColor(Black), 640 * 350) << driver_asked;
    SetBkColor(Cyan);
    SetColor(Red);
    SetFillStyle(LineFill, Green);
    Bar(0, 0, 9, 9);
    CloseGraph();
  }
  int16_t driver = EGA, mode = EGAHi;
  InitGraph(driver, mode, "");
  EXPECT_EQ(CountColor(Black), 640 * 350);
  EXPECT_EQ(CurrentSurface().palette[0], 0x00);
  Line(0, 0, 3, 0);
  Bar(0, 2, 3, 2);
  EXPECT_TRUE(RegionIs(0, 0, {"FFFF", "....", "FFFF"}));  // colour 15, SolidFill in 15
  EXPECT_EQ(view.open_calls, 3);
  EXPECT_EQ(view.close_calls, 2);
}

TEST_F(ClosedScreenTest, InitGraphThatCannotOpenLeavesTheScreenClosed) {
  view.opens = false;
  int16_t driver = EGA, mode = EGAHi;
  InitGraph(driver, mode, "C:\\");
  EXPECT_FALSE(GraphicsScreenOpen());
  EXPECT_EQ(host.errors, std::vector<std::string>{"murvex: the test's view refuses to open"});
  // Nothing draws on a screen that is not open.
  const uint64_t before = CurrentSurface().version;
  SetFillStyle(SolidFill, Red);
  Bar(0, 0, 639, 349);
  OutTextXY(0, 0, "A");
  SetBkColor(White);
  EXPECT_EQ(CurrentSurface().version, before);
}

TEST_F(ClosedScreenTest, InitGraphRefusesModesOtherThan640x350) {
  struct Case {
    int16_t driver, mode;
  };
  for (const Case& c : {Case{VGA, 2}, Case{EGA, 0}, Case{7, 1}}) {
    int16_t driver = c.driver, mode = c.mode;
    InitGraph(driver, mode, "");
    EXPECT_FALSE(GraphicsScreenOpen());
  }
  EXPECT_EQ(view.open_calls, 0);
  ASSERT_EQ(host.errors.size(), 3U);
  EXPECT_EQ(host.errors[0], "murvex: no 640 x 350 mode for graphics driver 9, mode 2");
}

// With Detect, InitGraph opens what DetectGraph finds, and reports none.
TEST_F(ClosedScreenTest, InitGraphWithDetect) {
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  EXPECT_FALSE(GraphicsScreenOpen());
  EXPECT_EQ(host.errors, std::vector<std::string>{"murvex: no display can show a graphics screen"});

  view.can_show_graphics = true;
  driver = Detect;
  InitGraph(driver, mode, "");
  EXPECT_TRUE(GraphicsScreenOpen());
  EXPECT_EQ(driver, VGA);
  EXPECT_EQ(mode, VGAMed);
}

TEST_F(ClosedScreenTest, CloseGraphReturnsToAClearedTextScreen) {
  int16_t driver = EGA, mode = EGAHi;
  InitGraph(driver, mode, "");
  WriteLn("left over");
  CloseGraph();
  EXPECT_FALSE(GraphicsScreenOpen());
  EXPECT_EQ(view.close_calls, 1);
  EXPECT_EQ(PlainTextRows(CurrentTextScreen()), "");
  CloseGraph();  // a second close changes nothing
  EXPECT_EQ(view.close_calls, 1);
}

// Counts the screens CloseGraph hands over.
struct CountingCloseHook final : ScreenCloseHook {
  void ScreenClosing(const Surface&) override { ++screens; }
  bool Failed() const override { return false; }
  int screens = 0;
};

TEST_F(ClosedScreenTest, ResetGraphicsClosesAnOpenViewWithoutTheCloseHook) {
  CountingCloseHook hook;
  CurrentRuntime().close_hook = &hook;
  int16_t driver = EGA, mode = EGAHi;
  InitGraph(driver, mode, "");
  SetColor(Red);
  Line(0, 0, 9, 0);
  ResetGraphics();
  EXPECT_FALSE(GraphicsScreenOpen());
  EXPECT_EQ(view.close_calls, 1);
  EXPECT_EQ(CountColor(Black), 640 * 350);
  EXPECT_EQ(hook.screens, 0);
  CurrentRuntime().close_hook = nullptr;
}

// The one failure the program meets: the view cannot start, so GraphDefaults reports the screen
// as not initialised and the run ends with exit code 1, before any chart or exit report.
TEST(GraphicsFailure, EndsTheRunWithTheLibraryMessageAndExitCode1) {
  for (const bool terminal : {true, false}) {
    ScriptedHost host = ExampleHost();
    host.output_is_terminal = terminal;
    RecordingView view;
    view.opens = false;
    view.why_not = "cannot open the window: no display";

    const ProgramResult result = RunMurvex(host, "", &view);

    EXPECT_EQ(result.exit_code, 1) << "terminal " << terminal;
    const std::string line = "BGI Error: Graphics not initialized (use InitGraph)";
    EXPECT_NE(host.output.find(line + (terminal ? "\r\n" : "\n")), std::string::npos)
        << host.output;
    EXPECT_EQ(host.output.find("You were in MURVEX"), std::string::npos);
    EXPECT_EQ(host.errors, std::vector<std::string>{"murvex: cannot open the window: no display"});
    EXPECT_EQ(view.close_calls, 0);
  }
}

// A run whose screen nobody sees (no view, no snapshot) makes the same calls and says the same
// as one that draws; only the pixels nobody could see are not drawn.
TEST(UnseenScreen, DrawsNoPixelsAndEndsAsADrawnRun) {
  for (const char* tail : {"", "/m", "b:"}) {
    SCOPED_TRACE(tail);
    ScriptedHost drawn_host = ExampleHost();
    const ProgramResult drawn = RunMurvex(drawn_host, tail);
    const auto& pixels = CurrentSurface().pixels;
    const bool drew = std::any_of(pixels.begin(), pixels.end(), [](uint8_t c) { return c != 0; });
    EXPECT_EQ(drew, std::string(tail) != "b:") << "the chart is drawn unless the drive is invalid";

    ScriptedHost unseen_host = ExampleHost();
    const ProgramResult unseen = RunMurvex(unseen_host, tail, nullptr, {}, /*screen_unseen=*/true);
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t c) { return c == 0; }));
    EXPECT_TRUE(CurrentSurface().glyphs.empty());
    EXPECT_EQ(CurrentSurface().fill_patterns, 0);

    EXPECT_EQ(unseen.exit_code, drawn.exit_code);
    EXPECT_EQ(unseen_host.output, drawn_host.output);
    EXPECT_EQ(unseen_host.errors, drawn_host.errors);
    EXPECT_EQ(unseen_host.disk_queries, drawn_host.disk_queries);
    EXPECT_EQ(PlainTextRows(unseen.screen), PlainTextRows(drawn.screen));
  }
}

}  // namespace
}  // namespace murvex::testing
