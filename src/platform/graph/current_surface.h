// The screen the graphics library draws on in the current run.
#pragma once

#include "platform/screen/surface.h"

namespace murvex {

const Surface& CurrentSurface();

}  // namespace murvex
