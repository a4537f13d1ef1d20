/*
 * Holds the two complete looks of the chart and the one in use. RunMainSequence installs the
 * standard look before parsing the command line, where /m replaces it whole.
 */
#include "flow/color_scheme.h"

#include "platform/graph/graph.h"

namespace murvex {

// Five areas, five different colours: a solid fill is enough to tell them apart.
const ColorScheme StandardScheme = {
    .CapacityColor = Cyan,
    .FreeBarColor = Green,
    .UsedBarColor = Red,
    .UsedPieColor = Magenta,
    .FreePieColor = Yellow,
    .BackgroundColor = White,
    .DrawColor = Blue,
    .CapacityPattern = SolidFill,
    .FreeBarPattern = SolidFill,
    .UsedBarPattern = SolidFill,
    .UsedPiePattern = SolidFill,
    .FreePiePattern = SolidFill,
};

// One colour on black: the areas differ only in their patterns.
const ColorScheme MonoScheme = {
    .CapacityColor = LightGray,
    .FreeBarColor = LightGray,
    .UsedBarColor = LightGray,
    .UsedPieColor = LightGray,
    .FreePieColor = LightGray,
    .BackgroundColor = Black,
    .DrawColor = LightGray,
    .CapacityPattern = XHatchFill,
    .FreeBarPattern = SlashFill,
    .UsedBarPattern = BkSlashFill,
    .UsedPiePattern = LineFill,
    .FreePiePattern = CloseDotFill,
};

// A copy, so installing another scheme leaves StandardScheme as it was.
ColorScheme Scheme = StandardScheme;

void InstallScheme(const ColorScheme& scheme) { Scheme = scheme; }

}  // namespace murvex
