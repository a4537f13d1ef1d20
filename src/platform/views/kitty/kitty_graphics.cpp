#include "platform/views/kitty/kitty_graphics.h"

#include <vector>

#include "platform/png/png_encoder.h"
#include "platform/terminal_codes/terminal_sequences.h"

namespace murvex {

namespace {

// The colours a picture uses, numbered from 0 in the order of their colour numbers: a tick of
// the clock uses two, so its PNG takes one bit a pixel and a palette of two entries.
struct CompactPalette {
  std::array<uint8_t, 16> index_of{};
  std::vector<uint8_t> colors;  // colour numbers, by index
  int bit_depth = 1;
};

CompactPalette CompactPaletteOf(std::span<const uint8_t> colors) {
  std::array<bool, 16> used{};
  for (uint8_t color : colors) used[color & 15] = true;
  CompactPalette palette;
  for (uint8_t color = 0; color < 16; ++color) {
    if (!used[color]) continue;
    palette.index_of[color] = static_cast<uint8_t>(palette.colors.size());
    palette.colors.push_back(color);
  }
  const size_t count = palette.colors.size();
  palette.bit_depth = count <= 2 ? 1 : count <= 4 ? 2 : 4;
  return palette;
}

// Pixels packed as PNG packs samples of `bit_depth` bits: the leftmost in the highest bits.
std::vector<uint8_t> PackedRows(std::span<const uint8_t> colors, int width, int height,
                                const CompactPalette& palette, size_t& stride) {
  const int depth = palette.bit_depth;
  const int per_byte = 8 / depth;
  stride = static_cast<size_t>(width + per_byte - 1) / per_byte;
  std::vector<uint8_t> packed(stride * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t index = palette.index_of[colors[static_cast<size_t>(y) * width + x] & 15];
      const int shift = 8 - depth * (x % per_byte + 1);
      packed[y * stride + x / per_byte] |= static_cast<uint8_t>(index << shift);
    }
  }
  return packed;
}

}  // namespace

std::string PalettePng(std::span<const uint8_t> colors, int width, int height,
                       const ShownPalette& palette) {
  if (width <= 0 || height <= 0 || colors.size() != static_cast<size_t>(width) * height) return {};
  const CompactPalette compact = CompactPaletteOf(colors);
  size_t stride = 0;
  std::vector<uint8_t> packed = PackedRows(colors, width, height, compact, stride);
  PngPicture picture{.kind = PngPicture::Kind::kPalette,
                     .width = width,
                     .height = height,
                     .bit_depth = compact.bit_depth,
                     .rows = {},
                     .palette = {},
                     .x_per_unit = 0,
                     .y_per_unit = 0,
                     // Palette images compress best unfiltered; the chart's flat areas are long
                     // runs for zlib.
                     .smallest = true};
  for (int y = 0; y < height; ++y) picture.rows.push_back(packed.data() + y * stride);
  for (uint8_t color : compact.colors) picture.palette.push_back(palette[color]);
  std::string out;
  std::string why;
  if (!EncodePng(picture, out, why)) return {};
  return out;
}

// By hand: base64 is a dozen lines, and none of the project's libraries offers it.
std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    uint32_t group = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
    if (left > 1) group |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
    if (left > 2) group |= static_cast<uint8_t>(bytes[i + 2]);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += left > 1 ? kDigits[(group >> 6) & 63] : '=';
    out += left > 2 ? kDigits[group & 63] : '=';
  }
  return out;
}

std::string KittyPngCommands(std::string_view keys, std::string_view png, Chunks chunks) {
  const std::string data = Base64(png);
  std::string out;
  size_t at = 0;
  do {
    const std::string_view chunk = std::string_view(data).substr(at, kKittyChunkBytes);
    at += chunk.size();
    const bool more = at < data.size();
    // A new image's keys go in its first chunk only; the others say whether more follow, and that
    // the terminal is not to answer (its answers would arrive as input).
    const bool with_keys = at == chunk.size() || chunks == Chunks::kEachWithTheKeys;
    std::string chunk_keys = with_keys ? std::string(keys) + ",f=100," : "q=2,";
    chunk_keys += more ? "m=1" : "m=0";
    out += seq::KittyCommand(chunk_keys, chunk);
  } while (at < data.size());
  return out;
}

}  // namespace murvex
