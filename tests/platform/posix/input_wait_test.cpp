// The POSIX host's sleeping key read: how long it sleeps, and what ends the sleep early.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/posix/posix_host.h"
#include "platform/posix/terminal_session.h"
#include "platform/posix/wake_pipe.h"

namespace murvex::testing {
namespace {

constexpr int64_t kMs = 1000000;

struct SleepCase {
  const char* name;
  InputWait wait;
  int64_t ns_into_second;
  int64_t sleep_ns;
};

class InputSleep : public ::testing::TestWithParam<SleepCase> {};

TEST_P(InputSleep, EndsAtTheSecondsTurnOrTheLimit) {
  const SleepCase& c = GetParam();
  EXPECT_EQ(InputWaitNs(c.wait, c.ns_into_second), c.sleep_ns);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputSleep,
    ::testing::Values(
        SleepCase{"NoWait", InputWait{}, 250 * kMs, 0},
        SleepCase{"Limit", InputWait{.max_ms = 15}, 250 * kMs, 15 * kMs},
        SleepCase{"NoLimit", InputWait{.max_ms = -1}, 250 * kMs, -1},
        SleepCase{"ToTheNextSecond", InputWait{.until_next_second = true, .max_ms = -1},
                  250 * kMs + 1, 750 * kMs - 1},
        SleepCase{"AWholeSecondFromItsStart", InputWait{.until_next_second = true, .max_ms = -1}, 0,
                  1000 * kMs},
        SleepCase{"LimitBeforeTheSecond", InputWait{.until_next_second = true, .max_ms = 30},
                  100 * kMs, 30 * kMs},
        SleepCase{"SecondBeforeTheLimit", InputWait{.until_next_second = true, .max_ms = 30},
                  990 * kMs, 10 * kMs}),
    [](const ::testing::TestParamInfo<SleepCase>& info) { return info.param.name; });

// Waits that would last a minute unless something ends them; ending in time shows what did.
constexpr int kLongMs = 60000;
constexpr auto kLong = std::chrono::milliseconds(kLongMs);

class InputWake : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe2(view_, O_CLOEXEC), 0); }
  void TearDown() override {
    close(view_[0]);
    close(view_[1]);
  }
  // One sleeping read, with `during` run on another thread as it begins; true when something
  // ended it before its minute was up.
  template <typename During>
  bool WokeEarly(const InputWait& wait, During during) {
    char buffer[16];
    // The test's own standard input may be at its end: that is learnt by a first read.
    host.ReadInputUntil(buffer, sizeof buffer, InputWait{});
    const auto start = std::chrono::steady_clock::now();
    std::thread other(during);
    host.ReadInputUntil(buffer, sizeof buffer, wait);
    const bool early = std::chrono::steady_clock::now() - start < kLong;
    other.join();
    return early;
  }

  PosixHost host{DriveTable{}};
  int view_[2] = {-1, -1};
};

TEST_F(InputWake, AnEventOfTheViewEndsTheWaitAndIsLeftForTheView) {
  EXPECT_TRUE(WokeEarly(InputWait{.max_ms = kLongMs, .view_fd = view_[0]},
                        [&] { ASSERT_EQ(write(view_[1], "e", 1), 1); }));
  char byte = 0;
  EXPECT_EQ(read(view_[0], &byte, 1), 1) << "the host took the view's event";
}

// Key bytes that a view reads itself (the terminal's answers are awaited) end the wait, and stay
// on standard input for it.
TEST_F(InputWake, KeyBytesLeftToTheViewEndTheWaitAndStayUnread) {
  int input[2] = {-1, -1};
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  const int own_input = dup(STDIN_FILENO);
  ASSERT_GE(own_input, 0);
  ASSERT_EQ(dup2(input[0], STDIN_FILENO), STDIN_FILENO);
  bool early = false;
  {
    PosixHost piped{DriveTable{}};
    char buffer[16];
    const auto start = std::chrono::steady_clock::now();
    std::thread other([&] { ASSERT_EQ(write(input[1], "k", 1), 1); });
    piped.ReadInputUntil(buffer, 0, InputWait{.max_ms = kLongMs, .leave_input = true});
    early = std::chrono::steady_clock::now() - start < kLong;
    other.join();
  }
  char byte = 0;
  const ssize_t left = read(STDIN_FILENO, &byte, 1);
  dup2(own_input, STDIN_FILENO);
  close(own_input);
  close(input[0]);
  close(input[1]);
  EXPECT_TRUE(early) << "the key bytes did not end the wait";
  EXPECT_EQ(left, 1) << "the host took the view's input";
  EXPECT_EQ(byte, 'k');
}

// The self-pipe: a resize that comes just before the wait begins still ends it, and one that
// comes during the wait ends it too, whichever thread the signal lands on.
TEST_F(InputWake, AResizeSignalEndsTheWaitBeforeOrDuringIt) {
  TerminalSession session;
  ASSERT_GE(WakeFd(), 0);
  char buffer[16];
  host.ReadInputUntil(buffer, sizeof buffer, InputWait{});
  raise(SIGWINCH);
  const auto start = std::chrono::steady_clock::now();
  host.ReadInputUntil(buffer, sizeof buffer, InputWait{.max_ms = kLongMs});
  EXPECT_LT(std::chrono::steady_clock::now() - start, kLong) << "slept through an earlier resize";
  EXPECT_TRUE(WokeEarly(InputWait{.max_ms = kLongMs}, [] { kill(getpid(), SIGWINCH); }));
  EXPECT_TRUE(TakeTerminalResizedFlag());
}

}  // namespace
}  // namespace murvex::testing
