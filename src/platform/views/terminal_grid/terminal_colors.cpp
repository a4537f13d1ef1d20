/*
 * Turns a screen colour into the Sgr parameter for the terminal's colour ability: true colour
 * passes the channels on as they are, while the two palettes first search for the entry at the
 * least squared RGB distance. The 256-colour search works on fixed tables, the 16-colour one on
 * what the surface's palette shows at the moment of the call.
 */
#include "platform/views/terminal_grid/terminal_colors.h"
#include "platform/screen/shown_colors.h"

#include <array>

#include "platform/terminal_codes/terminal_sequences.h"

namespace murvex {

namespace {

// The six levels of each channel in the xterm 256-colour cube (entries 16 to 231), and the grey
// ramp (entries 232 to 255: 8, 18, ..., 238).
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};
constexpr int kCubeStart = 16;
constexpr int kGreyStart = 232;
constexpr int kGreySteps = 24;

int DistanceSquared(Rgb a, int r, int g, int b) {
  const int dr = a.r - r;
  const int dg = a.g - g;
  const int db = a.b - b;
  return dr * dr + dg * dg + db * db;
}

// Starts at level 0 and moves up only for a strictly smaller distance, so a tie keeps the lower
// level: 115 lies 20 from both 95 and 135 and gives level 1.
int NearestCubeLevel(int channel) {
  int best = 0;
  for (int level = 1; level < 6; ++level) {
    const int distance = channel - kCubeLevels[static_cast<size_t>(level)];
    const int best_distance = channel - kCubeLevels[static_cast<size_t>(best)];
    if (distance * distance < best_distance * best_distance) best = level;
  }
  return best;
}

}  // namespace

int NearestPalette256(Rgb rgb) {
  const int r = NearestCubeLevel(rgb.r);
  const int g = NearestCubeLevel(rgb.g);
  const int b = NearestCubeLevel(rgb.b);
  // Red weighs 36, green 6 and blue 1: (255, 85, 85) has the levels 5, 1, 1 and gives 16 + 180 + 6
  // + 1 = 203.
  int best = kCubeStart + 36 * r + 6 * g + b;
  int best_distance =
      DistanceSquared(rgb, kCubeLevels[static_cast<size_t>(r)], kCubeLevels[static_cast<size_t>(g)],
                      kCubeLevels[static_cast<size_t>(b)]);
  // A grey must be strictly nearer than the cube's entry to replace it. (128, 128, 128) is 147
  // from the cube's 135s but 0 from step 12, so it gives 244.
  for (int step = 0; step < kGreySteps; ++step) {
    const int grey = 8 + 10 * step;
    const int distance = DistanceSquared(rgb, grey, grey, grey);
    if (distance < best_distance) {
      best = kGreyStart + step;
      best_distance = distance;
    }
  }
  return best;
}

int PcColorShowing(Rgb rgb, const Surface& surface) {
  if (rgb == Rgb{}) return 0;
  int best = 0;
  // Measured to black, whatever entry 0 shows now. On equal distances the lower number stays.
  int best_distance = DistanceSquared(rgb, 0, 0, 0);
  for (int color = 1; color < 16; ++color) {
    const Rgb shown = ShownRgb(surface, static_cast<uint8_t>(color));
    const int distance = DistanceSquared(rgb, shown.r, shown.g, shown.b);
    if (distance < best_distance) {
      best = color;
      best_distance = distance;
    }
  }
  return best;
}

std::string ColorParameter(TerminalColors colors, Rgb rgb, bool foreground,
                           const Surface& surface) {
  switch (colors) {
    case TerminalColors::TrueColor:
      return seq::TrueColorParameter(rgb.r, rgb.g, rgb.b, foreground);
    case TerminalColors::Palette256:
      return seq::IndexedColorParameter(NearestPalette256(rgb), foreground);
    case TerminalColors::Palette16:
      return seq::PcColorParameter(PcColorShowing(rgb, surface), foreground);
    case TerminalColors::None:
      break;
  }
  // GridWriter::SendCell skips an empty parameter, so no colour is sent.
  return {};
}

}  // namespace murvex
