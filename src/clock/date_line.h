// The date under the chart, in words, built once at start-up.
#pragma once

#include <string>

namespace murvex {

extern std::string DateLine;

void BuildDateLine();

}  // namespace murvex
