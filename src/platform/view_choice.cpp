#include "platform/view_choice.h"

namespace murvex {

// Until the window and the terminal grid are in, the screen exists in memory only, whatever was
// asked for.
std::unique_ptr<ScreenView> MakeScreenView(DisplayChoice, Host&, std::string&) {
  return std::make_unique<NoScreenView>();
}

}  // namespace murvex
