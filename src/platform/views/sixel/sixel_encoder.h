// A picture of colour numbers as one sixel image, for terminals that show pixels.
//
// Written by hand rather than taken from a library: a picture of at most 16 colours needs no
// quantiser or dithering, only run lengths, and a general encoder would choose its own registers
// and shift the palette's colours (Debian's img2sixel does), where the chart must show the exact
// palette and a terminal must receive the same bytes for the same picture.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/screen/pixel_rect.h"
#include "platform/screen/shown_colors.h"
#include "platform/screen/surface.h"

namespace murvex {

// A rectangle of colour numbers, already scaled to the size to show: `width` x `height` pixels,
// row by row, `colors` holding exactly width * height entries. Colour numbers above 15 count by
// their low four bits, as on the screen.
struct ColorPicture {
  int width = 0;
  int height = 0;
  std::span<const uint8_t> colors;
};

// The RGB each colour number shows.
using SixelPalette = ShownPalette;

// The whole picture as one complete sixel image:
//   ESC P 0;1;0 q           introducer: square pixels; pixels left at 0 keep what is on screen
//   "1;1;W;H                raster attributes, so the terminal knows the size before the data
//   #c;2;r;g;b ...          one register per colour number used, register c for colour c, each
//                           channel in percent rounded to nearest (one step is what the protocol
//                           can tell apart)
//   bands of six pixel rows, top to bottom, separated by '-': in each band only the colours that
//   occur there, each as '#c' and its sixels, separated by '$'; runs of four or more equal sixels
//   as '!n' and the sixel; nothing after a colour's last set pixel in the band
//   ESC \                   the string terminator
// A colour may paint pixels that a colour later in the same band paints over, which keeps runs
// long over fill patterns and text; every pixel ends in its own colour and no pixel outside the
// picture is painted. The same picture and palette always give the same bytes.
// Empty when the picture is empty or `colors` does not hold width * height entries.
std::string EncodeSixel(const ColorPicture& picture, const SixelPalette& palette);

// Only `part` of `picture`, as an image of part.width x part.height to be drawn where that part
// stands (for a change of the picture: the caller widens it to whole cells and draws the image at
// its cell). Empty when `part` is empty or does not lie inside the picture.
std::string EncodeSixel(const ColorPicture& picture, const PixelRect& part,
                        const SixelPalette& palette);

}  // namespace murvex
