#pragma once

namespace murvex {

// The capacity bar and the stacked free/used bar, with their faces filled.
void DrawCapacityBars();

}  // namespace murvex
