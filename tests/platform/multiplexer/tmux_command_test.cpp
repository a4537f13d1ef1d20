// tmux commands and the control-mode watch as the real host runs them, against stand-ins for tmux
// on PATH: an answer, a failure, one that hangs, and a watch that prints notices until its input
// closes.
#include "platform/multiplexer/tmux_command.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace murvex::testing {
namespace {

class FakeTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    directory = std::filesystem::temp_directory_path() /
                ("murvex_fake_tmux_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(directory);
    const char* path = std::getenv("PATH");
    old_path = path == nullptr ? "" : path;
    setenv("PATH", (directory.string() + ":" + old_path).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path.c_str(), 1);
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
  // `body` becomes the script that runs as tmux.
  void Tmux(const std::string& body) {
    const std::filesystem::path script = directory / "tmux";
    std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }

  std::filesystem::path directory;
  std::string old_path;
};

struct CommandCase {
  const char* name;
  std::string script;
  std::string socket;
  bool answered;
  std::string answer;
};

void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

const CommandCase kCommandCases[] = {
    // The socket and the arguments reach tmux as given.
    {"Answers", "echo \"$1 $2 $3 $4\"", "/tmp/s", true, "-S /tmp/s display-message -p\n"},
    {"Fails", "echo partial; exit 1", "/tmp/s", false, ""},
    {"Hangs", "exec sleep 30", "/tmp/s", false, ""},
    // An answer without end: the output stays open after the time is up.
    {"AnswersButNeverEnds", "echo early; exec sleep 30", "/tmp/s", false, ""},
    // Printing without end (a broken tmux, a wrong program of that name): garbage past the bound.
    {"PrintsWithoutEnd", "exec yes", "/tmp/s", false, ""},
    {"PrintsJustPastTheBound", "head -c 65537 /dev/zero", "/tmp/s", false, ""},
    {"PrintsUpToTheBound", "head -c 65536 /dev/zero | tr '\\0' x", "/tmp/s", true,
     std::string(65536, 'x')},
    {"NoServerNamed", "echo ran", "", false, ""},
};

class TmuxCommands : public FakeTmux, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(TmuxCommands, GiveTheAnswerOnlyOfACommandThatEndedWell) {
  const CommandCase& c = GetParam();
  Tmux(c.script);
  std::string answer = "stale";
  EXPECT_EQ(RunTmuxCommand(c.socket, {"display-message", "-p"}, 300, answer), c.answered);
  EXPECT_EQ(answer, c.answer);
}

INSTANTIATE_TEST_SUITE_P(Scripts, TmuxCommands, ::testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TmuxSocket, IsTheFirstFieldOfTheVariable) {
  EXPECT_EQ(TmuxSocketOf("/tmp/tmux-1000/default,4321,0"), "/tmp/tmux-1000/default");
  EXPECT_EQ(TmuxSocketOf("/tmp/odd"), "/tmp/odd");
  EXPECT_EQ(TmuxSocketOf(""), "");
}

// The watch's notices arrive on its descriptor; it ends when its input closes, as tmux's control
// client does, and its end is told.
TEST_F(FakeTmux, TheWatchGivesNoticesAndEndsWithItsInput) {
  Tmux("echo \"%session-changed $*\"; cat >/dev/null; echo gone > \"" +
       (directory / "ended").string() + "\"");
  TmuxWatch watch;
  const int fd = watch.Start("/tmp/s", {"attach-session", "-t", "$0"});
  ASSERT_GE(fd, 0);
  pollfd ready{fd, POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, 10000), 1);
  std::string notices;
  std::string all;
  while (all.find('\n') == std::string::npos) {
    ASSERT_TRUE(watch.Take(notices));
    all += notices;
    if (all.find('\n') == std::string::npos) poll(&ready, 1, 10000);
  }
  EXPECT_EQ(all, "%session-changed -S /tmp/s -C attach-session -t $0\n");
  ASSERT_TRUE(watch.Take(notices)) << "nothing more yet, and it still runs";
  EXPECT_EQ(notices, "");
  watch.Stop();
  EXPECT_TRUE(std::filesystem::exists(directory / "ended")) << "it did not end with its input";
  EXPECT_FALSE(watch.Take(notices));
}

TEST_F(FakeTmux, AWatchThatEndsIsTold) {
  Tmux("echo '%exit'");
  TmuxWatch watch;
  const int fd = watch.Start("/tmp/s", {});
  ASSERT_GE(fd, 0);
  std::string notices;
  std::string all;
  bool running = true;
  while (running) {
    pollfd ready{fd, POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 10000), 1);
    running = watch.Take(notices);
    all += notices;
  }
  EXPECT_EQ(all, "%exit\n");
}

}  // namespace
}  // namespace murvex::testing
