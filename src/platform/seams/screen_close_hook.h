// Whoever wants the graphics screen as it was when it closed (the snapshot file, for one) gets it
// from CloseGraph through this, so that the graphics library knows nothing of where it goes.
#pragma once

#include "platform/screen/surface.h"

namespace murvex {

class ScreenCloseHook {
 public:
  virtual ~ScreenCloseHook() = default;
  // Called by CloseGraph with the final screen, before the view is closed.
  virtual void ScreenClosing(const Surface& surface) = 0;
  // True when what was to be done with the screen failed (and was told on standard error): the
  // run's output was not all written.
  virtual bool Failed() const = 0;
};

}  // namespace murvex
