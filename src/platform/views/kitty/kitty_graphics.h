// The kitty graphics protocol's pieces: a picture of colour numbers as a PNG image, and the
// commands that send it in base64 chunks.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/screen/shown_colors.h"
#include "platform/screen/surface.h"

namespace murvex {

// kitty reads at most this many base64 bytes per command; longer images go in several.
inline constexpr size_t kKittyChunkBytes = 4096;

// `colors` (width x height colour numbers, row by row) as a palette PNG of the colours used, in
// `palette`'s RGB: exact colours, a few bytes per run of the chart's flat areas, and as few bits
// a pixel as the colours used need. Empty when the sizes do not match.
std::string PalettePng(std::span<const uint8_t> colors, int width, int height,
                       const ShownPalette& palette);

std::string Base64(std::string_view bytes);

// Which chunks of a command carry its keys: the first only (a new image), or each (a frame edit:
// kitty takes a chunk without the edit's keys for the data of a new image in the edited one's
// place, shown stretched over the whole picture).
enum class Chunks { kFirstWithTheKeys, kEachWithTheKeys };

// One PNG image sent with the command `keys` ("a=T,i=1,..."; f=100 and the chunking are added):
// the base64 in chunks of at most kKittyChunkBytes, each but the last with m=1.
std::string KittyPngCommands(std::string_view keys, std::string_view png,
                             Chunks chunks = Chunks::kFirstWithTheKeys);

}  // namespace murvex
