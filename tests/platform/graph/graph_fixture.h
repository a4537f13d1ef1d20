// An open graphics screen for a test, on a scripted host, and pixel checks that explain themselves.
//
// Pictures are written as text, one character per pixel: a hex digit is a colour number, and '.'
// stands for colour 0 so that drawings stand out.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/run/run_registry.h"
#include "platform/screen/surface.h"
#include "platform/seams/screen_view.h"
#include "support/scripted_host.h"

namespace murvex::testing {

// A view that records what the library asks of it.
class RecordingView final : public ScreenView {
 public:
  bool can_show_graphics = false;
  bool opens = true;
  std::string why_not = "the test's view refuses to open";
  int open_calls = 0;
  int close_calls = 0;

  bool CanShowGraphics() override { return can_show_graphics; }
  bool Open(std::string& why) override {
    ++open_calls;
    if (!opens) why = why_not;
    return opens;
  }
  void Refresh(const Surface&, const ScreenDelta&, std::string&) override {}
  void Close() override { ++close_calls; }
};

// Each test starts on a freshly opened screen (EGA, EGAHi): all colour 0, GraphDefaults' state.
class GraphTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts over on a fresh screen, for cases that draw the same thing twice.
  static void FreshScreen();

  ScriptedHost host;
  RecordingView view;

 private:
  Runtime saved_;
};

// The picture's rows laid on the live screen at (left, top) must match it pixel for pixel; see
// RegionIs in support/surface_picture.h.
::testing::AssertionResult RegionIs(int left, int top, const std::vector<std::string>& rows);
// How many pixels of the whole screen have `color`.
int CountColor(uint8_t color);
// A colour number from the picture notation.
uint8_t PictureColor(char c);

}  // namespace murvex::testing
