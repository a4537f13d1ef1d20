// Reading the graphics screen in tests: the screen a run left, regions of it written as text, the
// extent of a filled face, the characters drawn, and whole-screen images against golden PNGs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flow/color_scheme.h"
#include "platform/screen/surface.h"
#include "platform/seams/screen_view.h"
#include "support/rgb_image.h"
#include "support/scripted_host.h"

namespace murvex::testing {

// A view that shows nothing and keeps a copy of the screen at every key test and at the close.
class CapturingView final : public ScreenView {
 public:
  bool CanShowGraphics() override { return true; }
  bool Open(std::string&) override { return true; }
  // Called before each key test: frames()[i] is the screen after i passes of the wait loop.
  void Refresh(const Surface& surface, const ScreenDelta&, std::string&) override;
  void Close() override;

  const std::vector<std::shared_ptr<const Surface>>& frames() const { return frames_; }
  // The screen as it stood when the graphics screen closed; empty before.
  const Surface& closed() const;
  bool was_closed() const { return closed_ != nullptr; }

 private:
  std::vector<std::shared_ptr<const Surface>> frames_;
  std::shared_ptr<const Surface> closed_;
};

// Runs the whole program on `host` and returns the screen as it stood when the chart closed.
// Fails the test when the program ends without having shown it.
Surface ChartScreen(ScriptedHost& host, const std::string& tail = "");

// Runs `body` as the program on `host`, with the chart screen open in `scheme` and the clock
// reset, as the main sequence leaves them before the chart is drawn. Every clock reading goes to
// the calls that `body` makes.
void OnChartScreen(ScriptedHost& host, const ColorScheme& scheme,
                   const std::function<void()>& body);

// Compares the pixels from (x, y) rightwards and downwards with `rows`, in the notation of the
// graphics library's tests (platform/graph/graph_fixture.h): a hex digit per colour number, '.'
// for colour 0. On a mismatch names the first bad pixel, shows both regions and saves them as PNGs
// in the working directory.
::testing::AssertionResult RegionIs(const Surface& screen, int x, int y,
                                    const std::vector<std::string>& rows);

// The region as text in the form RegionIs takes, for messages.
std::string RegionText(const Surface& screen, int x, int y, int width, int height);

struct Box {
  int left = 0;
  int top = 0;
  int right = -1;  // right < left: empty
  int bottom = -1;
  bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Box& box);

// The pixels of one colour reachable from (x, y) in steps left, right, up or down: a face filled
// with a solid colour.
struct Face {
  uint8_t color = 0;
  Box box;
  int pixels = 0;
};
Face FaceAt(const Surface& screen, int x, int y);

// The smallest box that holds every pixel of `color` within `window`.
Box ExtentOf(const Surface& screen, uint8_t color, const Box& window);

// The characters recorded as drawn from (x, y) rightwards, cell by cell, up to the first cell
// without one; each must be in `color`, else the text is cut there and marked with '~'.
std::string TextAt(const Surface& screen, int x, int y, uint8_t color);

// Empty image, with `error` set, when the file cannot be read as a PNG.
RgbImage ReadPng(const std::string& path, std::string& error);
bool WritePng(const std::string& path, const RgbImage& image);

// The chart the built program draws, without a display and without a key, of drive C at
// `drive_path`, read back from its snapshot (named after `name` in the tests' temporary folder,
// and removed once read); empty, with `error` set, when the run failed or left no PNG.
RgbImage ChartOfDriveC(const std::string& drive_path, const std::string& name, std::string& error);

// Compares the PNG at `actual_path` with tests/data/golden/<name>.png pixel for pixel. With
// MURVEX_UPDATE_GOLDEN=1 in the environment the golden is rewritten from the actual image instead
// (look at it before committing it). On a mismatch names the first pixel that differs and saves
// the expected image beside the actual one.
::testing::AssertionResult MatchesGolden(const std::string& actual_path, const std::string& name);

}  // namespace murvex::testing
