// What the window module exports: the window view, started.
#include "platform/seams/window_module.h"
#include "platform/views/window/sdl_window_view.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) murvex::ScreenView* murvex_make_window_view(
    int interface, std::string& why) {
  using namespace murvex;
  // Checked before a view is made, as the two sides may disagree on its class.
  if (interface != kWindowModuleInterface) {
    why = "the window module " + std::string(kWindowModuleFile) +
          " was built for another version of MURVEX";
    return nullptr;
  }
  auto* view = new SdlWindowView();
  if (!view->Start(why)) {
    delete view;
    return nullptr;
  }
  // The caller owns the view from here on.
  return view;
}

// Stops the build when the signature drifts from the type the loader casts to.
static_assert(std::is_same_v<decltype(&murvex_make_window_view), murvex::WindowModuleEntry>);
