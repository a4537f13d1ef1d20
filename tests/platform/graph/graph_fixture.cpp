/*
 * Swaps a test's scripted host and recording view into the current runtime, opens an EGA screen on
 * them, and puts the saved runtime back when the test ends.
 */
#include "platform/graph/graph_fixture.h"
#include "platform/graph/current_surface.h"

#include <algorithm>

#include "platform/graph/graph.h"
#include "support/surface_picture.h"

namespace murvex::testing {

void GraphTest::SetUp() {
  saved_ = CurrentRuntime();
  CurrentRuntime() = Runtime{.host = &host, .view = &view};
  FreshScreen();
  ASSERT_TRUE(GraphicsScreenOpen());
}

void GraphTest::FreshScreen() {
  ResetGraphics();
  int16_t driver = EGA;
  int16_t mode = EGAHi;
  InitGraph(driver, mode, "");
}

// The reset comes first, while the test's own view is still installed, so an open screen is closed
// through that view.
void GraphTest::TearDown() {
  ResetGraphics();
  CurrentRuntime() = saved_;
}

// Hex letters must be upper case: 'C' gives 12, while 'c' would give 44.
uint8_t PictureColor(char c) {
  if (c == '.') return 0;
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  return static_cast<uint8_t>(c - 'A' + 10);
}

// The live screen is checked by the same comparer as a screen kept after a run.
::testing::AssertionResult RegionIs(int left, int top, const std::vector<std::string>& rows) {
  return RegionIs(CurrentSurface(), left, top, rows);
}

int CountColor(uint8_t color) {
  const auto& pixels = CurrentSurface().pixels;
  return static_cast<int>(std::count(pixels.begin(), pixels.end(), color));
}

}  // namespace murvex::testing
