#include "platform/views/window_loader/window_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>

#include "platform/seams/window_module.h"
#include "platform/views/window_loader/module_places.h"

#ifndef MURVEX_WINDOW_MODULE_FROM_BINDIR
#define MURVEX_WINDOW_MODULE_FROM_BINDIR ""
#endif
#ifndef MURVEX_WINDOW_MODULE_LIBDIR
#define MURVEX_WINDOW_MODULE_LIBDIR ""
#endif

namespace murvex {

namespace {

std::string ProgramPath() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

// The module's entry, loaded once; it stays loaded until the program ends, as the view's code and
// SDL's video live in it. Null, with the reason, when there is no usable module.
WindowModuleEntry LoadEntry(std::string& why) {
  static WindowModuleEntry entry = nullptr;
  if (entry != nullptr) return entry;
  const std::vector<std::string> places = WindowModulePlaces(
      ProgramPath(), MURVEX_WINDOW_MODULE_FROM_BINDIR, MURVEX_WINDOW_MODULE_LIBDIR);
  std::string failure;
  for (const std::string& place : places) {
    if (access(place.c_str(), F_OK) != 0) continue;
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      // Most often SDL2 or a desktop library is missing on this machine.
      const char* error = dlerror();
      failure = error != nullptr ? error : place;
      continue;
    }
    entry = reinterpret_cast<WindowModuleEntry>(dlsym(module, kWindowModuleEntry));
    if (entry != nullptr) return entry;
    failure = place + " is no window module of MURVEX";
    dlclose(module);
  }
  if (failure.empty()) {
    why = std::string("the window module ") + kWindowModuleFile + " is not installed";
    for (size_t i = 0; i < places.size(); ++i) why += (i == 0 ? " (looked for " : ", ") + places[i];
    if (!places.empty()) why += ")";
  } else {
    why = "cannot load the window module: " + failure;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<ScreenView> MakeWindowView(std::string& why) {
  WindowModuleEntry entry = LoadEntry(why);
  if (entry == nullptr) return nullptr;
  return std::unique_ptr<ScreenView>(entry(kWindowModuleInterface, why));
}

}  // namespace murvex
