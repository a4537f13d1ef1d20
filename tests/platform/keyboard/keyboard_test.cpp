#include "platform/keyboard/keyboard.h"

#include <gtest/gtest.h>

#include "platform/runtime.h"
#include "support/scripted_host.h"

namespace murvex::testing {
namespace {

// The key test and key read over the scripted host's bytes, the decoder running for real.
class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    CurrentRuntime().host = &host;
    ResetKeyboard();
  }
  void TearDown() override { CurrentRuntime() = Runtime{}; }

  // Key tests until one answers yes; -1 when none does within `limit`.
  int KeyTestsUntilPressed(int limit = 1000) {
    for (int tests = 1; tests <= limit; ++tests) {
      if (KeyPressed()) return tests;
    }
    return -1;
  }

  ScriptedHost host;
};

TEST_F(Keyboard, KeyTestConsumesNothing) {
  host.keys = {{.after_reads = 0, .bytes = "x"}};
  EXPECT_TRUE(KeyPressed());
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_FALSE(KeyPressed());
}

TEST_F(Keyboard, ExtendedKeyLeavesItsScanCodeWaiting) {
  host.keys = {{.after_reads = 0, .bytes = "\x1b[A"}};
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), '\0');
  int reads_before = host.input_reads;
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(host.input_reads, reads_before) << "a waiting scan code needs no input";
  EXPECT_EQ(ReadKey(), 72);
  EXPECT_FALSE(KeyPressed());
}

TEST_F(Keyboard, KeyTestWaitsAtMostTenMilliseconds) {
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(KeyPressed());
  ASSERT_EQ(host.input_waits_ms.size(), 5u);
  for (int wait : host.input_waits_ms) EXPECT_EQ(wait, 10);
}

TEST_F(Keyboard, LoneEscWaitsOnlyUntilItsDeadline) {
  host.ms_per_input_wait = 7;  // the clock moves 7 ms in a wait, less when less was asked for
  host.keys = {{.after_reads = 0, .bytes = "\x1b"}};
  EXPECT_EQ(KeyTestsUntilPressed(), 6);
  EXPECT_EQ(ReadKey(), 27);
  // The Esc came at 7 ms and is due at 37 ms: the waits stop short at the deadline.
  EXPECT_EQ(host.input_waits_ms, (std::vector<int>{10, 10, 10, 10, 9, 2}));
  EXPECT_EQ(host.monotonic_ms, 37u);
}

TEST_F(Keyboard, SequenceSplitAcrossReadsIsOneKey) {
  host.keys = {{.after_reads = 0, .bytes = "\x1b["}, {.after_reads = 3, .bytes = "15~"}};
  EXPECT_GT(KeyTestsUntilPressed(), 1);
  EXPECT_EQ(ReadKey(), '\0');
  EXPECT_EQ(ReadKey(), 63);  // F5
}

TEST_F(Keyboard, ReadKeyWaitsForAKey) {
  host.keys = {{.after_reads = 5, .bytes = "q"}};
  EXPECT_EQ(ReadKey(), 'q');
  EXPECT_EQ(host.input_reads, 5);
}

TEST_F(Keyboard, EndOfInputIsAKeyThatNeverRunsOut) {
  host.input_ends_when_keys_run_out = true;
  host.keys = {{.after_reads = 0, .bytes = "a"}};
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 26);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 26);
}

TEST_F(Keyboard, SequenceCutByEndOfInputComesOutAsItsBytes) {
  host.input_ends_when_keys_run_out = true;
  host.keys = {{.after_reads = 0, .bytes = "\x1b["}};
  EXPECT_EQ(ReadKey(), 27);
  EXPECT_EQ(ReadKey(), '[');
  EXPECT_EQ(ReadKey(), 26);
}

TEST_F(Keyboard, ResetForgetsWaitingKeys) {
  host.keys = {{.after_reads = 0, .bytes = "\x1bOP"}};
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), '\0');
  ResetKeyboard();
  EXPECT_FALSE(KeyPressed());
}

}  // namespace
}  // namespace murvex::testing
