// How the terminal is asked for the screen's colours: 24-bit, the 256-colour palette or the 16
// ANSI colours, chosen from the environment.
#include "platform/views/terminal_grid/terminal_colors.h"
#include "platform/graph/current_surface.h"
#include "platform/screen/shown_colors.h"

#include <gtest/gtest.h>

#include "platform/graph/graph.h"
#include "platform/graph/graph_fixture.h"
#include "support/scripted_host.h"

namespace murvex::testing {
namespace {

class ColorParameterTest : public GraphTest {};

// The EGA colours on a screen whose background (entry 0) shows white, as the standard scheme's.
TEST_F(ColorParameterTest, EachModeNamesTheShownColour) {
  SetBkColor(White);
  const Surface& surface = CurrentSurface();
  struct Case {
    TerminalColors colors;
    uint8_t color;
    bool foreground;
    const char* expected;
  };
  const Case cases[] = {
      {TerminalColors::TrueColor, Magenta, true, "38;2;170;0;170"},
      {TerminalColors::TrueColor, Brown, false, "48;2;170;85;0"},
      {TerminalColors::TrueColor, Black, false, "48;2;255;255;255"},
      // AA and 55 are nearest to the cube's 175 and 95, a 55 grey to the ramp's 88.
      {TerminalColors::Palette256, Magenta, true, "38;5;127"},
      {TerminalColors::Palette256, Brown, false, "48;5;130"},
      {TerminalColors::Palette256, Yellow, true, "38;5;227"},
      {TerminalColors::Palette256, DarkGray, true, "38;5;240"},
      {TerminalColors::Palette256, Black, false, "48;5;231"},
      // The PC's blue is ANSI colour 4; its bright colours are the 90s and 100s.
      {TerminalColors::Palette16, Blue, true, "34"},
      {TerminalColors::Palette16, Brown, true, "33"},
      {TerminalColors::Palette16, LightCyan, false, "106"},
      {TerminalColors::Palette16, Black, false, "107"},  // shows white
      {TerminalColors::None, Blue, true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorParameter(c.colors, ShownRgb(surface, c.color), c.foreground, surface),
              c.expected)
        << "colour " << int{c.color} << " mode " << static_cast<int>(c.colors);
  }
}

TEST_F(ColorParameterTest, BlackStandsForItselfWhateverTheBackgroundShows) {
  SetBkColor(White);
  EXPECT_EQ(PcColorShowing(Rgb{0, 0, 0}, CurrentSurface()), Black);
  EXPECT_EQ(PcColorShowing(Rgb{0xFF, 0xFF, 0xFF}, CurrentSurface()), White);
  // A colour that no entry shows: the nearest one.
  EXPECT_EQ(PcColorShowing(Rgb{0xB0, 0x00, 0x08}, CurrentSurface()), Red);
}

}  // namespace
}  // namespace murvex::testing
