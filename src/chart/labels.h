#pragma once

namespace murvex {

// The total, the date line, the two percentages and the legend with its swatches.
void DrawLabels();

}  // namespace murvex
