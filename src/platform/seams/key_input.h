// The host's standard input, where keys (and the terminal's answers) come from.
#pragma once

#include <cstddef>

namespace murvex {

// How long a read of key bytes may wait for the first one. The wait also ends at once when the
// view's descriptor has events or a signal the program handles arrives.
struct InputWait {
  // Wait no later than the moment the wall clock's second next turns: when the clock line can
  // change next.
  bool until_next_second = false;
  // And no longer than this many milliseconds; -1: no limit but the second, if asked for.
  int max_ms = 0;
  // A descriptor that becomes readable when the view showing the chart has events (the window's
  // connection to the desktop); -1: none.
  int view_fd = -1;
  // The wait also ends when key bytes came, but reads none (`capacity` is 0 then): the view
  // reads them itself.
  bool leave_input = false;
  bool operator==(const InputWait&) const = default;
};

class KeyInput {
 public:
  virtual ~KeyInput() = default;

  // Reads up to `capacity` key bytes, waiting at most `wait_ms` for the first one. Returns how many
  // were read; 0 when none came in time.
  virtual size_t ReadInput(char* buffer, size_t capacity, int wait_ms) = 0;
  // The same, waiting as `wait` says: the key test's way of sleeping until something can happen.
  // Returns 0 when the wait ended without bytes (its time was up, the view has events, a signal).
  virtual size_t ReadInputUntil(char* buffer, size_t capacity, const InputWait& wait) = 0;
  // True once standard input has ended (a script or a closed pipe): the key test then reports a key
  // so that nothing waits forever.
  virtual bool InputEnded() const = 0;
  // Standard input is a terminal: a person may be there to press a key.
  virtual bool InputIsTerminal() const = 0;
  // Standard input and the terminal output go to one and the same terminal: what the output asks
  // the terminal comes back on the input.
  virtual bool InputIsTheOutputsTerminal() const = 0;
};

}  // namespace murvex
