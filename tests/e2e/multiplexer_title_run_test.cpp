// The probe inside a real multiplexer that the environment names only in part: GNU screen, and
// tmux with TMUX taken away (as over ssh from a pane, or in a container). Neither is sent a
// question it would take for a title, and nothing of the questions shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/piped_process.h"
#include "support/pty_process.h"
#include "support/terminal_emulator.h"
#include "support/tmux_server.h"
#include "support/vterm_screen.h"

namespace murvex::testing {
namespace {

using std::chrono::seconds;

constexpr seconds kPatience{20};

// What the questions would leave on the screen where a multiplexer showed one as text.
::testing::AssertionResult NoQuestionShows(const std::string& screen) {
  for (const char* piece : {"Gi=", "a=q", "0q", "2;1;0S", "16t", "14t"}) {
    if (screen.find(piece) != std::string::npos) {
      return ::testing::AssertionFailure() << "\"" << piece << "\" shows:\n" << screen;
    }
  }
  return ::testing::AssertionSuccess();
}

// GNU screen takes an APC string for the window's hardstatus, which the last line shows here.
TEST(MultiplexerRun, ScreensHardstatusStaysAsItWas) {
  if (!OnPath("screen")) GTEST_SKIP() << "SKIPPED LOUDLY: screen is not installed";
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("murvex_screen_" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  const std::filesystem::path rc = directory / "screenrc";
  std::ofstream(rc) << "startup_message off\n"
                    << "hardstatus alwayslastline \"status[%h]\"\n";
  PtyOptions options;
  options.binary = "/usr/bin/screen";
  options.arguments = {"-c",          rc.string(),
                       "-S",          "murvex-test-" + std::to_string(getpid()),
                       MURVEX_BINARY, "--display=terminal"};
  options.columns = 100;
  options.rows = 30;
  options.environment["SCREENDIR"] = (directory / "sockets").string();
  options.unset_environment.push_back("STY");
  std::filesystem::create_directories(directory / "sockets");
  std::filesystem::permissions(directory / "sockets", std::filesystem::perms::owner_all);
  PtyProcess run(options);
  ASSERT_EQ(run.StartError(), "");
  ASSERT_TRUE(run.WaitForText("Current Date:", kPatience)) << run.Screen().Dump();
  EXPECT_EQ(run.Screen().RowText(options.rows).find("status[]"), 0u) << run.Screen().Dump();
  EXPECT_TRUE(NoQuestionShows(run.Screen().Dump()));
  run.Send("x");
  EXPECT_TRUE(run.WaitForText("[screen is terminating]", kPatience)) << run.Screen().Dump();
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
}

// tmux named only by TERM: XTVERSION says it is there before anything else is asked.
TEST(MultiplexerRun, TmuxPaneTitleStaysWithoutTheTmuxVariable) {
  if (!OnPath("tmux")) GTEST_SKIP() << "SKIPPED LOUDLY: tmux is not installed";
  const std::string socket = "murvex-test-" + std::to_string(getpid()) + "t";
  PtyOptions options;
  options.binary = "/usr/bin/tmux";
  options.arguments = TmuxServerArguments(
      socket, {{"status", "off"}},
      "env -u TMUX -u TMUX_PANE " + std::string(MURVEX_BINARY) + " --display=terminal");
  options.columns = 100;
  options.rows = 30;
  options.environment["TMUX"] = "";
  PtyProcess run(options);
  ASSERT_EQ(run.StartError(), "");
  ASSERT_TRUE(run.WaitForText("Current Date:", kPatience)) << run.Screen().Dump();
  const auto title = [&] {
    return AskTmuxServer(socket, {"display-message", "-p", "#{pane_title}"}, kPatience);
  };
  EXPECT_EQ(title().find("Gi="), std::string::npos) << title();
  EXPECT_TRUE(NoQuestionShows(run.Screen().Dump()));
  run.Send("x");
  EXPECT_TRUE(run.WaitForText("You were in MURVEX for", kPatience)) << run.Screen().Dump();
  EXPECT_EQ(title().find("Gi="), std::string::npos) << title();
  AskTmuxServer(socket, {"kill-server"}, kPatience);
}

}  // namespace
}  // namespace murvex::testing
