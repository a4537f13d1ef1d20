// How long a key test sleeps before it answers no: until the next moment something it stands for
// can change, so that a waiting chart costs one wakeup a second.
#pragma once

#include <cstdint>

#include "platform/seams/host.h"
#include "platform/seams/screen_view.h"

namespace murvex {

// What the key test knows when it is about to wait.
struct KeyTestFacts {
  bool keys_waiting = false;    // characters already decoded and not yet read
  bool screen_changed = false;  // the graphics screen changed since the previous key test
  bool sequence_pending = false;
  uint64_t sequence_deadline_ms = 0;  // when the begun escape sequence is due (monotonic)
  uint64_t now_ms = 0;
  ScreenView::Wakeup view{};  // what the view showing the chart wakes on
};

// - Keys waiting, or a screen that just changed (the first clock line follows the chart at once):
//   no wait.
// - Otherwise until the wall clock's next second, when the clock line can change next, or sooner
//   when a begun escape sequence is due or the view must be tended; waking too for the view's
//   events. A view that reads the input itself has it left to it.
InputWait KeyTestWait(const KeyTestFacts& facts);

}  // namespace murvex
