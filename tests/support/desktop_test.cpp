/*
 * Decides before a test body runs whether it is skipped or failed, and builds the launch options
 * and expected window title.
 */
#include "support/desktop_test.h"

#include <filesystem>

#include <utility>

namespace murvex::testing {

void XServerTest::SetUp() {
  // This skip returns at once, so an absent server's error text never reaches the assertion below.
  if (server.Absent()) GTEST_SKIP() << server.Error();
  ASSERT_EQ(server.Error(), "");
}

std::string ChartWindowTitle(const std::string& shown) {
  return "MURVEX \u2014 " + (shown.empty() ? std::filesystem::current_path().string() : shown);
}

PtyOptions OnTheDesktop(const XvfbServer& server, std::vector<std::string> arguments) {
  PtyOptions options;
  options.arguments = std::move(arguments);
  options.environment["DISPLAY"] = server.Display();
  options.unset_environment = {"NO_COLOR", "WAYLAND_DISPLAY"};
  return options;
}

void WindowTest::SetUp() {
#ifndef MURVEX_WITH_WINDOW
  GTEST_SKIP() << "built without the window (MURVEX_WITH_WINDOW=OFF)";
#endif
  // Not reached in a build without the window, since GTEST_SKIP returns.
  XServerTest::SetUp();
}

}  // namespace murvex::testing
