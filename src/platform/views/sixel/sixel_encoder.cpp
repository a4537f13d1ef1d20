#include "platform/views/sixel/sixel_encoder.h"

#include <algorithm>
#include <array>
#include <vector>

namespace murvex {

namespace {

constexpr int kBandRows = 6;
constexpr char kNoPixels = '?';  // the sixel with no pixel set; each set pixel adds its bit
// From this many equal sixels on, '!n' and the sixel is shorter than the sixels themselves.
constexpr int kShortestCountedRun = 4;
constexpr int kColors = 16;

int Percent(uint8_t channel) { return (channel * 100 + 127) / 255; }

void AppendRun(std::string& out, int bits, int count) {
  const char sixel = static_cast<char>(kNoPixels + bits);
  if (count < kShortestCountedRun) {
    out.append(static_cast<size_t>(count), sixel);
    return;
  }
  out += '!';
  out += std::to_string(count);
  out += sixel;
}

// One colour's sixels in a band, up to column `end`. Column i must paint `own[i]` and may paint
// `spare[i]` as well (pixels a later colour paints over). Each run is made as long as one sixel
// suits all its columns, which gives the fewest runs.
void AppendColorRow(std::string& out, const uint8_t* own, const uint8_t* spare, int end) {
  for (int start = 0; start < end;) {
    int need = own[start];
    int allowed = own[start] | spare[start];
    int stop = start + 1;
    for (; stop < end; ++stop) {
      const int next_need = need | own[stop];
      const int next_allowed = allowed & (own[stop] | spare[stop]);
      if ((next_need & ~next_allowed) != 0) break;
      need = next_need;
      allowed = next_allowed;
    }
    AppendRun(out, need, stop - start);
    start = stop;
  }
}

class BandWriter {
 public:
  // `registers`: the colour register that holds each colour number.
  BandWriter(const ColorPicture& picture, const PixelRect& part,
             const std::array<int, kColors>& registers)
      : picture_(picture),
        part_(part),
        registers_(registers),
        bits_(static_cast<size_t>(kColors) * part.width) {}

  // The six rows from `top` (fewer in the last band), colour by colour, the most common first:
  // it may paint the whole band, and each colour after it only what no earlier one painted.
  void Append(std::string& out, int top) {
    const int rows = std::min(kBandRows, part_.height - top);
    std::fill(bits_.begin(), bits_.end(), uint8_t{0});
    std::array<int, kColors> count{};
    for (int row = 0; row < rows; ++row) {
      const size_t at = static_cast<size_t>(part_.y + top + row) * picture_.width + part_.x;
      for (int column = 0; column < part_.width; ++column) {
        const int color = picture_.colors[at + column] & 15;
        Bits(color)[column] |= static_cast<uint8_t>(1 << row);
        ++count[color];
      }
    }
    std::array<int, kColors> order{};
    for (int color = 0; color < kColors; ++color) order[color] = color;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return count[a] > count[b]; });

    const uint8_t whole = static_cast<uint8_t>((1 << rows) - 1);
    std::vector<uint8_t> unpainted(static_cast<size_t>(part_.width), whole);
    std::vector<uint8_t> spare(static_cast<size_t>(part_.width));
    for (int i = 0; i < kColors && count[order[i]] > 0; ++i) {
      const uint8_t* own = Bits(order[i]);
      int end = part_.width;
      while (own[end - 1] == 0) --end;
      for (int column = 0; column < part_.width; ++column) {
        unpainted[column] = static_cast<uint8_t>(unpainted[column] & ~own[column]);
        spare[column] = unpainted[column];
      }
      if (i > 0) out += '$';
      out += '#';
      out += std::to_string(registers_[order[i]]);
      AppendColorRow(out, own, spare.data(), end);
    }
  }

 private:
  uint8_t* Bits(int color) { return &bits_[static_cast<size_t>(color) * part_.width]; }

  const ColorPicture& picture_;
  const PixelRect& part_;
  const std::array<int, kColors>& registers_;
  std::vector<uint8_t> bits_;  // per colour, per column: the pixels of the band it owns
};

}  // namespace

std::string EncodeSixel(const ColorPicture& picture, const SixelPalette& palette) {
  return EncodeSixel(picture, PixelRect{0, 0, picture.width, picture.height}, palette);
}

std::string EncodeSixel(const ColorPicture& picture, const PixelRect& part,
                        const SixelPalette& palette) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.colors.size() != static_cast<size_t>(picture.width) * picture.height) {
    return {};
  }
  if (part.x < 0 || part.y < 0 || part.width <= 0 || part.height <= 0 ||
      part.width > picture.width - part.x || part.height > picture.height - part.y) {
    return {};
  }
  std::array<bool, kColors> used{};
  for (int row = part.y; row < part.y + part.height; ++row) {
    const auto line = picture.colors.subspan(static_cast<size_t>(row) * picture.width + part.x,
                                             static_cast<size_t>(part.width));
    for (const uint8_t color : line) used[color & 15] = true;
  }
  std::string out =
      "\x1bP0;1;0q\"1;1;" + std::to_string(part.width) + ';' + std::to_string(part.height);
  // The colours used in registers 0, 1, 2, ... without a gap: tmux, which takes sixel itself,
  // sends the registers between on to the terminal as colours of no kind, and xterm then shows
  // nothing of the image.
  std::array<int, kColors> registers{};
  int defined = 0;
  for (int color = 0; color < kColors; ++color) {
    if (!used[color]) continue;
    registers[color] = defined;
    const Rgb rgb = palette[color];
    out += '#' + std::to_string(defined++) + ";2;" + std::to_string(Percent(rgb.r)) + ';' +
           std::to_string(Percent(rgb.g)) + ';' + std::to_string(Percent(rgb.b));
  }
  BandWriter bands(picture, part, registers);
  for (int top = 0; top < part.height; top += kBandRows) {
    if (top > 0) out += '-';
    bands.Append(out, top);
  }
  out += "\x1b\\";
  return out;
}

}  // namespace murvex
