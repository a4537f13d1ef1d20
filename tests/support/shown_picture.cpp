/*
 * Finds the chart's picture in a screenshot by its background and compares it with a snapshot of
 * 640 x 350 screen pixels. The box from PictureIn gives the three checks their offset and scale,
 * so it is found before they sample anything. ShowsTheChart goes from screen pixels to window
 * pixels, while the two snapshot comparisons walk the window's pixels and look up the snapshot's.
 * Those two write the screenshot to a file only on a mismatch.
 */
#include "support/shown_picture.h"

#include <algorithm>
#include <cstdlib>

#include "support/surface_picture.h"

namespace murvex::testing {

namespace {

// The picture shown at screen pixel (x, y), for the picture in `area`.
Rgb At(const RgbImage& image, const Area& area, int x, int y) {
  // Division rounds down, so x below 640 and y below 350 stay inside the area; in one 320 wide, x
  // 20 and x 21 both read its column 10.
  return image.At(area.x + x * area.width / 640, area.y + y * area.height / 350);
}

int Distance(const Rgb& a, const Rgb& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

}  // namespace

// One stray pixel outside the picture widens the box. The inverted start values let the first
// differing pixel set every side, and `right` stays -1 if there is none.
Area PictureIn(const RgbImage& image, Rgb background) {
  int left = image.width, right = -1, top = image.height, bottom = -1;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.At(x, y) == background) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = y;
    }
  }
  if (right < 0) return {};
  return Area{left, top, right - left + 1, bottom - top + 1};
}

bool ShowsTheChart(const RgbImage& image, Rgb background) {
  const Area area = PictureIn(image, background);
  // An empty area fails here, before it is sampled. The slack of 4 allows a height one pixel off:
  // 640 x 481 gives 1920 against 1924.
  if (area.width < 320 || std::abs(area.width * 3 - area.height * 4) > 4) return false;
  const Rgb chart_background = At(image, area, 0, 0);
  for (int y = 275; y <= 282; ++y) {
    for (int x = 20; x < 130; ++x) {
      if (At(image, area, x, y) != chart_background) return true;
    }
  }
  return false;
}

bool InClockLine(int x, int y) { return x >= 130 && x <= 240 && y >= 270 && y <= 290; }

::testing::AssertionResult ShowsSnapshot(const RgbImage& shown, Rgb background,
                                         const RgbImage& snapshot, int tolerance,
                                         const char* saved_as) {
  const Area area = PictureIn(shown, background);
  // Without this the loops would compare nothing and report success.
  if (area.width == 0) return ::testing::AssertionFailure() << "no picture shown";
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      // The window pixel picks the snapshot pixel: in a picture 1280 wide, x 41 gives 20.
      const int sx = x * 640 / area.width;
      const int sy = y * 350 / area.height;
      if (InClockLine(sx, sy)) continue;
      const Rgb got = shown.At(area.x + x, area.y + y);
      const Rgb want = snapshot.At(sx, sy);
      if (Distance(got, want) > tolerance) {
        WritePng(saved_as, shown);
        return ::testing::AssertionFailure()
               << "picture pixel (" << x << ", " << y << ") of " << area.width << " x "
               << area.height << " shows " << int{got.r} << "," << int{got.g} << "," << int{got.b}
               << " where the snapshot has " << int{want.r} << "," << int{want.g} << ","
               << int{want.b} << " at (" << sx << ", " << sy << "); saved as " << saved_as;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ShowsSnapshotWithin(const RgbImage& shown, Rgb background,
                                               const RgbImage& snapshot, int tolerance,
                                               double share, const char* saved_as) {
  const Area area = PictureIn(shown, background);
  if (area.width == 0) return ::testing::AssertionFailure() << "no picture shown";
  long off = 0;
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      const int sx = x * 640 / area.width;
      const int sy = y * 350 / area.height;
      if (InClockLine(sx, sy)) continue;
      if (Distance(shown.At(area.x + x, area.y + y), snapshot.At(sx, sy)) > tolerance) ++off;
    }
  }
  // The divisor includes the clock's line, though its pixels are never counted as off.
  const double shown_share =
      static_cast<double>(off) / (static_cast<double>(area.width) * area.height);
  if (shown_share <= share) return ::testing::AssertionSuccess() << shown_share * 100 << " % off";
  WritePng(saved_as, shown);
  return ::testing::AssertionFailure()
         << off << " of the " << area.width << " x " << area.height << " picture's pixels ("
         << shown_share * 100 << " %) are off the snapshot; saved as " << saved_as;
}

}  // namespace murvex::testing
