// The window module: the window view built as a shared object of its own, murvex-window.so, so
// that only a run that opens a window loads SDL2 and the desktop's libraries. It is built beside
// the program and installed in <libdir>/murvex (for example /usr/lib/x86_64-linux-gnu/murvex/
// murvex-window.so). It exports one function; the program and the module must be built from the
// same sources, which the interface number checks.
#pragma once

#include <string>

namespace murvex {

class ScreenView;

inline constexpr char kWindowModuleFile[] = "murvex-window.so";
inline constexpr char kWindowModuleEntry[] = "murvex_make_window_view";
// Changes whenever ScreenView or anything the module shares with the program changes shape.
inline constexpr int kWindowModuleInterface = 6;

// The entry: a started window view (the caller owns it), or null with a one-line reason.
using WindowModuleEntry = ScreenView* (*)(int interface, std::string& why);

}  // namespace murvex
