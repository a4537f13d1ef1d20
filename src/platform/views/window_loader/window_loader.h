// The desktop window, where this build has one. The header stands in every build: with the window,
// views/window_loader finds and loads the window module; a build without it links the fallback in
// views/without_window, which has none to give.
#pragma once

#include <memory>
#include <string>

#include "platform/seams/screen_view.h"

namespace murvex {

// Starts the desktop's video and makes sure a window can open there; the view then opens its
// window at InitGraph. Null, with a one-line reason, when no window can be had (no module, no
// desktop libraries, no desktop).
std::unique_ptr<ScreenView> MakeWindowView(std::string& why);

}  // namespace murvex
