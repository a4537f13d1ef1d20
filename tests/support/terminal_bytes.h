// Reading the bytes a program sent to a terminal, where the screen alone cannot tell (what was
// re-sent).
#pragma once

#include <string>
#include <vector>

namespace murvex::testing {

// The rows that the cursor is sent to in `bytes`, in order.
std::vector<int> RowsAddressed(const std::string& bytes);

// The bytes of `bytes` that a terminal shows as characters: all but the escape sequences (CSI,
// OSC, DCS, APC and the short ones) and the other control characters.
std::string ShownBytes(const std::string& bytes);

}  // namespace murvex::testing
