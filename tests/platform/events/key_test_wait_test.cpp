/*
 * Checks how long a key test may sleep, given what is pending. Each case hands KeyTestWait a set
 * of facts, the current time among them as a plain number, and compares the InputWait that comes
 * back. Waiting keys, a changed screen or a due escape sequence end the wait at once; otherwise
 * the next second bounds it, and a pending sequence or the view can shorten it.
 */
#include "platform/events/key_test_wait.h"

#include <gtest/gtest.h>

namespace murvex::testing {
namespace {

constexpr InputWait kNoWait{};
// A max_ms of -1 sets no limit in milliseconds, so only the turn of the second ends this wait.
constexpr InputWait kNextSecond{.until_next_second = true, .max_ms = -1};

struct WaitCase {
  // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
  // digits and underscores.
  const char* name;
  KeyTestFacts facts;
  InputWait wait;
};

class KeyTestWaitChoice : public ::testing::TestWithParam<WaitCase> {};

TEST_P(KeyTestWaitChoice, SleepsUntilSomethingCanChange) {
  const WaitCase& c = GetParam();
  // Compares the whole InputWait: a field that a case leaves out must come back at its default, so
  // a stray view_fd or leave_input fails too.
  EXPECT_EQ(KeyTestWait(c.facts), c.wait);
}

// Where two limits compete, the shorter wins: 105 - 100 = 5 ms beats the view's 20, while 130 -
// 100 = 30 ms yields to it. An overdue sequence, 130 - 200 = -70, must give no wait, as a negative
// max_ms could pass for no limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyTestWaitChoice,
    ::testing::Values(
        WaitCase{"NothingButTheClock", {}, kNextSecond},
        WaitCase{"KeysWaiting", {.keys_waiting = true}, kNoWait},
        // The chart was just drawn: the clock line comes at once, not a second later.
        WaitCase{"ScreenJustChanged", {.screen_changed = true}, kNoWait},
        WaitCase{"EscapeSequenceBegun",
                 {.sequence_pending = true, .sequence_deadline_ms = 130, .now_ms = 100},
                 InputWait{.until_next_second = true, .max_ms = 30}},
        WaitCase{"EscapeSequenceDue",
                 {.sequence_pending = true, .sequence_deadline_ms = 130, .now_ms = 130},
                 kNoWait},
        WaitCase{"EscapeSequenceOverdue",
                 {.sequence_pending = true, .sequence_deadline_ms = 130, .now_ms = 200},
                 kNoWait},
        WaitCase{"WindowEventsWake",
                 {.view = {.fd = 7, .max_wait_ms = -1}},
                 InputWait{.until_next_second = true, .max_ms = -1, .view_fd = 7}},
        WaitCase{"ViewToBeTendedSoon",
                 {.view = {.fd = -1, .max_wait_ms = 20}},
                 InputWait{.until_next_second = true, .max_ms = 20}},
        WaitCase{"EscapeDueBeforeTheViewsInterval",
                 {.sequence_pending = true,
                  .sequence_deadline_ms = 105,
                  .now_ms = 100,
                  .view = {.fd = 3, .max_wait_ms = 20}},
                 InputWait{.until_next_second = true, .max_ms = 5, .view_fd = 3}},
        WaitCase{"ViewsIntervalBeforeTheEscape",
                 {.sequence_pending = true,
                  .sequence_deadline_ms = 130,
                  .now_ms = 100,
                  .view = {.fd = -1, .max_wait_ms = 20}},
                 InputWait{.until_next_second = true, .max_ms = 20}},
        // A view that awaits the terminal's answers reads the input itself: every wait, one
        // that ends at once too, leaves the input to it, so that no reply reaches the keys.
        WaitCase{"AnswersAwaited",
                 {.view = {.fd = -1, .max_wait_ms = 900, .reads_input = true}},
                 InputWait{.until_next_second = true, .max_ms = 900, .leave_input = true}},
        WaitCase{"AnswersAwaitedWithKeysWaiting",
                 {.keys_waiting = true, .view = {.reads_input = true}},
                 InputWait{.leave_input = true}},
        WaitCase{"AnswersAwaitedAsTheScreenChanged",
                 {.screen_changed = true, .view = {.reads_input = true}},
                 InputWait{.leave_input = true}},
        WaitCase{"AnswersAwaitedWithAnEscapeDue",
                 {.sequence_pending = true,
                  .sequence_deadline_ms = 130,
                  .now_ms = 130,
                  .view = {.reads_input = true}},
                 InputWait{.leave_input = true}}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return info.param.name; });

}  // namespace
}  // namespace murvex::testing
