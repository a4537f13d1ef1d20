// What murvex says of itself: the texts of --help and --version.
#pragma once

#include <string>

namespace murvex {

// The text of --help.
std::string UsageText();
// The text of --version.
std::string VersionText();

}  // namespace murvex
