// Which view shows the graphics screen, from --display and what the machine offers.
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"
#include "platform/platform_options.h"
#include "platform/screen_view.h"

namespace murvex {

// The view for `choice`. When the one asked for cannot be had, another is returned and `why` says
// so in one line; otherwise `why` stays empty.
std::unique_ptr<ScreenView> MakeScreenView(DisplayChoice choice, Host& host, std::string& why);

}  // namespace murvex
