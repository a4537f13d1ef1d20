// Reading the bytes a program sent to a terminal, where the screen alone cannot tell (what was
// re-sent).
#pragma once

#include <string>
#include <vector>

namespace murvex::testing {

// The rows that the cursor is sent to in `bytes`, in order.
std::vector<int> RowsAddressed(const std::string& bytes);

}  // namespace murvex::testing
