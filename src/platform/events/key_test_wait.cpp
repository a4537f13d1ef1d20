/*
 * Folds the key test's facts into one wait: none at all, or the shortest limit that applies, a
 * negative max_ms meaning that no limit is set yet.
 */
#include "platform/events/key_test_wait.h"

#include <algorithm>

namespace murvex {

InputWait KeyTestWait(const KeyTestFacts& facts) {
  const InputWait at_once{.leave_input = facts.view.reads_input};
  if (facts.keys_waiting || facts.screen_changed) return at_once;
  InputWait wait{.until_next_second = true,
                 .max_ms = -1,
                 .view_fd = facts.view.fd,
                 .leave_input = facts.view.reads_input};
  if (facts.sequence_pending) {
    // Tested before the subtraction, which is unsigned and would wrap for a deadline already past.
    if (facts.sequence_deadline_ms <= facts.now_ms) return at_once;
    const uint64_t left_ms = facts.sequence_deadline_ms - facts.now_ms;
    wait.max_ms = static_cast<int>(std::min<uint64_t>(left_ms, 1000));
  }
  if (facts.view.max_wait_ms >= 0) {
    wait.max_ms =
        wait.max_ms < 0 ? facts.view.max_wait_ms : std::min(wait.max_ms, facts.view.max_wait_ms);
  }
  return wait;
}

}  // namespace murvex
