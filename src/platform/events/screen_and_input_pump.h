// The run's screen-and-input pump: between two key tests it shows the graphics screen if it
// changed, draws the text screen again after a resize, and sleeps in the kernel until a key, a
// window event, a signal or the clock's next second rather than spinning. A spinning wait would
// cost a core on a shared machine, while what is shown, and when, stays the same.
#pragma once

#include <cstdint>

#include "platform/screen/screen_changes.h"
#include "platform/seams/input_pump.h"

namespace murvex {

class ScreenAndInputPump final : public InputPump {
 public:
  void TakeInput() override;
  // The end of standard input counts as a key unless a window shows the chart: a launcher starts
  // the program with an empty input, and the window's own keys and close button end it then.
  bool EndOfInputIsAKey() override;

 private:
  static constexpr uint64_t kNoVersionSeen = UINT64_MAX;
  uint64_t seen_version_ = kNoVersionSeen;  // the graphics screen as the last key test found it
  ScreenChanges changes_;                   // against the screen as the view last got it
};

}  // namespace murvex
