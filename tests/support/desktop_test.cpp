/*
 * Gates desktop tests on a running X server and points program runs at it.
 */
#include "support/desktop_test.h"

#include <utility>

namespace murvex::testing {

void XServerTest::SetUp() {
  // Asked first, since an absent server's reason in Error() would fail the assertion below.
  if (server.Absent()) GTEST_SKIP() << server.Error();
  ASSERT_EQ(server.Error(), "");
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
  // Returns from SetUp, so the server check is not reached.
  GTEST_SKIP() << "built without the window (MURVEX_WITH_WINDOW=OFF)";
#endif
  XServerTest::SetUp();
}

}  // namespace murvex::testing
