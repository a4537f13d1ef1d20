#pragma once

namespace murvex {

// The total, the date line, the two percentages and the legend with its swatches.
void DrawLabels();
// Where nobody sees the chart and the terminal takes plain lines alone (TERM=dumb): its texts as
// lines, the byte counts first ("Total Disk Space is: ... bytes", "Used Space: ... bytes",
// "Free Space: ... bytes"), then "Free NN%", "Used NN%" and the date line. Nothing elsewhere.
void TellLabelsPlainly();

}  // namespace murvex
