// Tests of what a person meets on a desktop: each test has a real X server (Xvfb) of its own, and
// runs the program as from a terminal on that desktop.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/pty_process.h"
#include "support/xvfb_server.h"

namespace murvex::testing {

// The program with `arguments` on the desktop of `server`: DISPLAY names the server, and nothing
// of the caller's desktop (a Wayland compositor) or colour wishes (NO_COLOR) comes along.
PtyOptions OnTheDesktop(const XvfbServer& server, std::vector<std::string> arguments = {});

// The title of the chart's window: "MURVEX — " and what the chart is of ("C: /"); by default the
// current drive, which is the test's own folder, where the program runs.
std::string ChartWindowTitle(const std::string& shown = {});

// Skips the test where Xvfb is not installed, the one thing a machine may lack; fails it where
// the server is there but does not start.
class XServerTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // The program with `arguments` on this test's desktop.
  PtyOptions OnTheDesktop(std::vector<std::string> arguments = {}) const {
    return testing::OnTheDesktop(server, std::move(arguments));
  }

  XvfbServer server;
};

// A test of the window, which a build without it (MURVEX_WITH_WINDOW=OFF) skips.
class WindowTest : public XServerTest {
 protected:
  void SetUp() override;
};

}  // namespace murvex::testing
