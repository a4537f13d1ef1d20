// The child that asked the file system for the chart's figures leaves no zombie behind while the
// chart waits for its key, and no child at all once a headless run has ended.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/piped_process.h"
#include "support/pty_process.h"

namespace murvex::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct Child {
  pid_t pid;
  char state;  // R, S, D, Z, ...
};

// The children of `parent` as /proc shows them now.
std::vector<Child> ChildrenOf(pid_t parent) {
  std::vector<Child> children;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return children;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // pid (name) state ppid ...: the name may hold blanks and parentheses, so read after the last.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(text.substr(close + 1));
    char state = 0;
    pid_t parent_pid = 0;
    rest >> state >> parent_pid;
    if (parent_pid == parent) children.push_back({pid, state});
  }
  closedir(proc);
  return children;
}

bool AnyZombie(const std::vector<Child>& children) {
  for (const Child& child : children) {
    if (child.state == 'Z') return true;
  }
  return false;
}

TEST(FreeSpaceChild, IsCollectedWhileTheChartWaits) {
  for (const char* display : {"--display=terminal", "--display=none"}) {
    SCOPED_TRACE(display);
    PtyOptions options;
    options.arguments = {display};
    PtyProcess run(options);
    ASSERT_EQ(run.StartError(), "");
    if (std::string(display) == "--display=terminal") {
      ASSERT_TRUE(run.WaitForText("Current Time:", seconds(10))) << run.Screen().Dump();
    }
    ASSERT_TRUE(run.WaitForRawMode(seconds(10)));
    // The child ends by itself just after it answered; from then on it is to be collected. A
    // zombie that stays through a second of the chart's waits was never going to be.
    std::vector<Child> children = ChildrenOf(run.Pid());
    for (int look = 0; look < 20 && !children.empty(); ++look) {
      run.Pump(milliseconds(100));
      children = ChildrenOf(run.Pid());
    }
    EXPECT_FALSE(AnyZombie(children)) << "a defunct child stays while the chart waits";
    EXPECT_TRUE(children.empty()) << children.size() << " children still there";
    run.Send("x");
    EXPECT_TRUE(run.WaitForExit(seconds(10)).has_value());
  }
}

// A headless run, as scripts run it, has collected every child it started by the time it ends:
// with this test as their subreaper, a child left behind, running or ended, would be this test's.
TEST(FreeSpaceChild, NoneIsLeftAfterAHeadlessRun) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--display=none"}, std::vector<std::string>{"--drives"},
        std::vector<std::string>{"--display=none", "--drive=A:/", "--drive=B:/tmp", "b"}}) {
    SCOPED_TRACE(arguments.back());
    const PipedResult run = RunPiped(arguments);
    ASSERT_TRUE(run.status.has_value());
    EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = 0})) << run.errors;
    // Whatever the program left is ours now, and gone from the program's end on: one left
    // running is still here; one that ended after the program is a zombie of ours.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child of the program was left behind";
    EXPECT_EQ(errno, ECHILD);
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
}  // namespace murvex::testing
