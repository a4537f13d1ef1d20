// Where the chart stands on a terminal that shows pixels: the
// same 4:3 picture as the window (640 x 480 points, each screen pixel 480/350 as high as wide),
// scaled by nearest neighbour to the largest size that fits.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/screen/pixel_rect.h"
#include "platform/screen/surface.h"
#include "platform/terminal/terminal_profile.h"

namespace murvex {

// The largest picture sent, whatever the terminal says of its size: 4096 x 3072 covers the
// height of a 5K display, and keeps a picture's colours and its encoding to some tens of MB.
inline constexpr PixelSize kLargestPicture{4096, 4096};
// More cells, or a text area wider or higher in pixels, than any display has: a terminal whose
// answers make no sense, which gets the character cells.
inline constexpr int kMostCells = 4096;
inline constexpr int kMostTextAreaPixels = 32768;

struct PicturePlacement {
  PixelSize cell;  // one character cell, in pixels
  int column = 1;  // 1-based terminal cell of the picture's top-left corner
  int row = 1;
  PixelSize picture;
  bool operator==(const PicturePlacement&) const = default;
};

// The largest 4:3 picture in a terminal of `columns` x `rows` cells, centred on whole cells and
// one row short of the bottom so that the terminal never scrolls, and no larger than `limit`
// (when it is not 0 x 0) or kLargestPicture. Nothing when it would be smaller than
// kSmallestPicture, or when the terminal's size makes no sense (kMostCells, kMostTextAreaPixels).
std::optional<PicturePlacement> PlacePicture(int columns, int rows, PixelSize cell,
                                             PixelSize limit);

// The screen pixel that picture pixel (x, y) shows, for a picture of `size`.
inline int ScreenColumnOf(int x, const PixelSize& size) { return x * kScreenWidth / size.width; }
inline int ScreenRowOf(int y, const PixelSize& size) { return y * kScreenHeight / size.height; }

// The colour numbers of `part` of the picture of `size`, row by row.
std::vector<uint8_t> ScaledColors(const Surface& surface, const PixelSize& size,
                                  const PixelRect& part);

// The picture pixels that show any of the screen pixels in `screen_part`.
PixelRect PicturePartShowing(const PixelRect& screen_part, const PixelSize& size);

// `part` grown to whole cells of the picture (whose corner stands on a cell corner), cut to the
// picture.
PixelRect WidenToCells(const PixelRect& part, const PixelSize& cell, const PixelSize& size);

}  // namespace murvex
