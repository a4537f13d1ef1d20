// The chart's screen: the 640 x 350 mode whatever the adapter, and the scheme's background and
// drawing colours once it is open.
#include <gtest/gtest.h>

#include "chart/chart_screen.h"
#include "flow/color_scheme.h"
#include "platform/graph/current_surface.h"
#include "platform/graph/graph.h"
#include "platform/graph/graph_fixture.h"

namespace murvex::testing {
namespace {

class ChartScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_runtime_ = CurrentRuntime();
    saved_scheme_ = Scheme;
    CurrentRuntime() = Runtime{.host = &host, .view = &view};
    ResetGraphics();
  }
  void TearDown() override {
    ResetGraphics();
    CurrentRuntime() = saved_runtime_;
    Scheme = saved_scheme_;
  }

  ScriptedHost host;
  RecordingView view;

 private:
  Runtime saved_runtime_;
  ColorScheme saved_scheme_;
};

// A VGA gets VGAMed rather than its 640 x 480 mode; anything else, or nothing, gets EGA, EGAHi.
TEST_F(ChartScreenTest, ChooseGraphModeAlwaysPicks640x350) {
  struct Case {
    bool can_show;
    int16_t driver, mode;
  };
  for (const Case& c : {Case{true, VGA, VGAMed}, Case{false, EGA, EGAHi}}) {
    view.can_show_graphics = c.can_show;
    GraphDriver = 0x55;
    GraphMode = 0x55;
    ChooseGraphMode();
    EXPECT_EQ(GraphDriver, c.driver) << c.can_show;
    EXPECT_EQ(GraphMode, c.mode) << c.can_show;
  }
  EXPECT_EQ(view.open_calls, 0);  // it only looks
  EXPECT_FALSE(GraphicsScreenOpen());
}

TEST_F(ChartScreenTest, OpenChartScreenUsesTheSchemesColours) {
  struct Case {
    const char* name;
    const ColorScheme& scheme;
    uint8_t background_value;  // palette entry 0
    char draw;                 // the drawing colour in picture notation
  };
  for (const Case& c :
       {Case{"standard", StandardScheme, 0x3F, '1'}, Case{"mono", MonoScheme, 0x00, '7'}}) {
    for (const bool vga : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (vga ? " on a VGA" : " on an EGA"));
      ResetGraphics();
      InstallScheme(c.scheme);
      view.can_show_graphics = vga;
      ChooseGraphMode();
      OpenChartScreen();
      ASSERT_TRUE(GraphicsScreenOpen());
      EXPECT_EQ(CurrentSurface().palette[0], c.background_value);
      Line(0, 0, 2, 0);
      Bar(0, 1, 2, 1);  // the fill style is still GraphDefaults' SolidFill in colour 15
      EXPECT_TRUE(RegionIs(0, 0, {std::string(3, c.draw), "FFF", "..."}));
    }
  }
  EXPECT_TRUE(host.errors.empty());
}

}  // namespace
}  // namespace murvex::testing
