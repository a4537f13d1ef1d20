/*
 * Makes the window view linked into the program and hands it over only once Start succeeds.
 */
#include "platform/views/window/window_view_factory.h"

#include "platform/views/window/sdl_window_view.h"

namespace murvex {

std::unique_ptr<ScreenView> MakeWindowView(std::string& why) {
  auto view = std::make_unique<SdlWindowView>();
  if (!view->Start(why)) return nullptr;
  return view;
}

}  // namespace murvex
