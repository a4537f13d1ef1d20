/*
 * Turns the screen, or the changed part of it, into terminal bytes: the pixels are scaled to the
 * picture's size, encoded as one sixel image and placed at a cell of the pane.
 */
#include "platform/views/sixel/sixel_view.h"
#include "platform/screen/shown_colors.h"

#include "platform/terminal_codes/terminal_sequences.h"
#include "platform/views/sixel/sixel_encoder.h"

namespace murvex {

namespace {

std::string Sixel(const Surface& surface, const PixelSize& size, const PixelRect& part) {
  // The encoder's picture only holds a span over this vector, so the vector must live until the
  // call returns.
  const std::vector<uint8_t> colors = ScaledColors(surface, size, part);
  return EncodeSixel(ColorPicture{.width = part.width, .height = part.height, .colors = colors},
                     ShownPaletteOf(surface));
}

}  // namespace

std::string SixelView::DrawWhole(const Surface& surface, const PicturePlacement& placement) {
  const PixelRect whole{0, 0, placement.picture.width, placement.picture.height};
  // What was shown before may have been larger or elsewhere in the pane.
  return ErasePane() +
         ToTerminalAt(placement.column, placement.row, Sixel(surface, placement.picture, whole));
}

std::string SixelView::DrawPart(const Surface& surface, const PicturePlacement& placement,
                                const PixelRect& screen_part) {
  const PixelSize& size = placement.picture;
  const PixelSize& cell = placement.cell;
  const PixelRect part = WidenToCells(PicturePartShowing(screen_part, size), cell, size);
  if (part.Empty()) return {};
  // The part starts at a cell's corner, so both divisions are exact: with cells 10 pixels wide, x
  // = 30 is 3 columns right of the picture's first.
  return ToTerminalAt(placement.column + part.x / cell.width, placement.row + part.y / cell.height,
                      Sixel(surface, size, part));
}

}  // namespace murvex
