#include "flow/wait_for_key.h"

#include "clock/live_clock.h"
#include "flow/drive_watch.h"
#include "platform/keyboard/keyboard.h"

namespace murvex {

void WaitForKey() {
  // The key test comes first: a key already waiting ends the chart before the clock is drawn.
  while (!KeyPressed()) {
    UpdateClock();
    UpdateFigures();
  }
  ReadKey();
}

}  // namespace murvex
