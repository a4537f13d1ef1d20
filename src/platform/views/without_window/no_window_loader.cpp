/*
 * Gives null and a fixed reason in builds that have no window.
 */
#include "platform/views/window_loader/window_loader.h"

namespace murvex {

std::unique_ptr<ScreenView> MakeWindowView(std::string& why) {
  why = "this build of MURVEX has no window (built with MURVEX_WITH_WINDOW=OFF)";
  return nullptr;
}

}  // namespace murvex
