// Every number and text the chart is drawn from, worked out from the drive's counts.
#pragma once

namespace murvex {

// Needs TotalBytes of at least 1 and FreeBytes up to TotalBytes, as QueryDisk leaves them; every
// figure then stays in range: heights within the bar, shares within the whole.
void ComputeChartFigures();

}  // namespace murvex
