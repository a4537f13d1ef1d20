/*
 * Fits a picture of the screen into the terminal's text area and maps between screen pixels,
 * picture pixels and character cells. PlacePicture settles size and position; for a changed screen
 * part, PicturePartShowing finds the picture pixels that show it, WidenToCells extends them to
 * cell borders, and ScaledColors reads the colour numbers of such a part.
 */
#include "platform/views/terminal_pixels/picture_geometry.h"

#include <algorithm>

#include "platform/screen/picture_area.h"

namespace murvex {

namespace {

// Rounds up for a numerator of 0 or more and a positive denominator; 0 stays 0.
int CeilDiv(long numerator, long denominator) {
  return static_cast<int>((numerator + denominator - 1) / denominator);
}

}  // namespace

std::optional<PicturePlacement> PlacePicture(int columns, int rows, PixelSize cell,
                                             PixelSize limit) {
  // One row is kept free of the picture, so a single row leaves no room for it.
  if (columns <= 0 || rows <= 1 || !PlausibleCell(cell)) return std::nullopt;
  // The counts are bounded before they are multiplied by the cell's size.
  if (columns > kMostCells || rows > kMostCells) return std::nullopt;
  const int area_width = columns * cell.width;
  const int area_height = (rows - 1) * cell.height;
  if (area_width > kMostTextAreaPixels || area_height > kMostTextAreaPixels) return std::nullopt;
  int fit_width = std::min(area_width, kLargestPicture.width);
  int fit_height = std::min(area_height, kLargestPicture.height);
  // A limit with either side at 0 or less is ignored as a whole.
  if (limit.width > 0 && limit.height > 0) {
    fit_width = std::min(fit_width, limit.width);
    fit_height = std::min(fit_height, limit.height);
  }
  const PixelRect area = PictureAreaIn(fit_width, fit_height);
  if (area.width < kSmallestPicture.width || area.height < kSmallestPicture.height) {
    return std::nullopt;
  }
  // Centred, then rounded down to a whole cell, counted from 1: an 800-pixel picture in a
  // 1000-pixel area with cells 10 wide leaves 200, so it starts at column 200 / 2 / 10 + 1 = 11.
  return PicturePlacement{.cell = cell,
                          .column = (area_width - area.width) / 2 / cell.width + 1,
                          .row = (area_height - area.height) / 2 / cell.height + 1,
                          .picture = {area.width, area.height}};
}

std::vector<uint8_t> ScaledColors(const Surface& surface, const PixelSize& size,
                                  const PixelRect& part) {
  std::vector<uint8_t> colors;
  if (part.Empty()) return colors;
  colors.reserve(static_cast<size_t>(part.width) * part.height);
  std::vector<int> columns(static_cast<size_t>(part.width));
  // The column mapping is the same for every row, so it is worked out once.
  for (int x = 0; x < part.width; ++x) columns[x] = ScreenColumnOf(part.x + x, size);
  for (int y = part.y; y < part.y + part.height; ++y) {
    const uint8_t* row =
        surface.pixels.data() + static_cast<size_t>(ScreenRowOf(y, size)) * kScreenWidth;
    for (int column : columns) colors.push_back(row[column]);
  }
  return colors;
}

PixelRect PicturePartShowing(const PixelRect& screen_part, const PixelSize& size) {
  if (screen_part.Empty()) return {};
  // Picture pixel x shows screen column x * 640 / width (rounded down): the first that shows
  // column c is ceil(c * width / 640).
  const int left = CeilDiv(static_cast<long>(screen_part.x) * size.width, kScreenWidth);
  // The end is the first pixel of the column after the part, so adjoining parts neither overlap
  // nor leave a gap. At width 960, column 1 runs from 2 to 3, one pixel; at width 320 it runs from
  // 1 to 1, and the result is empty.
  const int right =
      CeilDiv(static_cast<long>(screen_part.x + screen_part.width) * size.width, kScreenWidth);
  const int top = CeilDiv(static_cast<long>(screen_part.y) * size.height, kScreenHeight);
  const int bottom =
      CeilDiv(static_cast<long>(screen_part.y + screen_part.height) * size.height, kScreenHeight);
  return PixelRect{left, top, right - left, bottom - top};
}

PixelRect WidenToCells(const PixelRect& part, const PixelSize& cell, const PixelSize& size) {
  if (part.Empty()) return {};
  const int left = part.x / cell.width * cell.width;
  const int top = part.y / cell.height * cell.height;
  // The last cell may reach past the picture, so the edge is cut there: with cells 10 wide and a
  // picture of 805, a part from 795 to 803 widens to 790 and 810, cut to 805.
  const int right = std::min(CeilDiv(part.x + part.width, cell.width) * cell.width, size.width);
  const int bottom =
      std::min(CeilDiv(part.y + part.height, cell.height) * cell.height, size.height);
  return PixelRect{left, top, right - left, bottom - top};
}

}  // namespace murvex
