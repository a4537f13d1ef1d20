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

// With nothing to wait for but the clock, each key test sleeps until the wall clock's next second.
TEST_F(Keyboard, KeyTestSleepsUntilTheNextSecond) {
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(host.input_waits,
            std::vector<InputWait>(5, InputWait{.until_next_second = true, .max_ms = -1}));
}

TEST_F(Keyboard, LoneEscWaitsOnlyUntilItsDeadline) {
  host.ms_per_input_wait = 7;  // the clock moves 7 ms in a wait, less when less was asked for
  host.keys = {{.after_reads = 0, .bytes = "\x1b"}};
  EXPECT_EQ(KeyTestsUntilPressed(), 6);
  EXPECT_EQ(ReadKey(), 27);
  // The Esc came at 7 ms and is due at 37 ms: the waits stop short at the deadline, or at the
  // second's turn if that comes first.
  EXPECT_EQ(host.input_waits_ms, (std::vector<int>{-1, 30, 23, 16, 9, 2}));
  for (const InputWait& wait : host.input_waits) EXPECT_TRUE(wait.until_next_second);
  EXPECT_EQ(host.monotonic_ms, 37u);
}

// A key that comes during a wait ends it: the key test that slept answers yes.
TEST_F(Keyboard, AKeyDuringTheWaitIsPressedAtOnce) {
  host.keys = {{.after_reads = 3, .bytes = "k"}};
  EXPECT_EQ(KeyTestsUntilPressed(), 3);
  EXPECT_TRUE(host.input_waits.back().until_next_second) << "the key came while it slept";
  EXPECT_EQ(ReadKey(), 'k');
}

// A key already decoded needs no wait at all: the scan code of an extended key, say.
TEST_F(Keyboard, WaitingKeysAreTestedWithoutSleeping) {
  host.keys = {{.after_reads = 0, .bytes = "\x1b[A"}};
  ASSERT_TRUE(KeyPressed());
  ASSERT_EQ(ReadKey(), '\0');
  host.input_waits.clear();
  ASSERT_EQ(ReadKey(), 72);
  EXPECT_TRUE(host.input_waits.empty()) << "the scan code was waiting";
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
