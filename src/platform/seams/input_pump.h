// What the keyboard stands on: something that takes in what has come since the last key test
// (the terminal's bytes, the view's keys and events, a resize) and hands the keys to the keyboard,
// sleeping first until something can happen. The event pump is the real one; the keyboard only
// holds and reads keys.
#pragma once

namespace murvex {

class InputPump {
 public:
  virtual ~InputPump() = default;
  // Takes in what has come, waiting for it as the key test's rule says.
  virtual void TakeInput() = 0;
  // True when the end of standard input counts as a key now.
  virtual bool EndOfInputIsAKey() = 0;
};

}  // namespace murvex
