#include "platform/views/kitty/kitty_view.h"
#include "platform/screen/shown_colors.h"

#include <algorithm>

#include "platform/png/libpng_functions.h"
#include "platform/terminal_codes/terminal_sequences.h"
#include "platform/views/kitty/kitty_graphics.h"

namespace murvex {

namespace {

std::string Png(const Surface& surface, const PixelSize& size, const PixelRect& part) {
  return PalettePng(ScaledColors(surface, size, part), part.width, part.height,
                    ShownPaletteOf(surface));
}

std::string Key(const char* name, int value) {
  return std::string(",") + name + "=" + std::to_string(value);
}

}  // namespace

bool KittyView::Open(std::string& why) {
  if (LibPng(why) == nullptr) return false;
  return PixelPictureView::Open(why);
}

std::string KittyView::DrawWhole(const Surface& surface, const PicturePlacement& placement) {
  overlay_ = {};
  const PixelRect whole{0, 0, placement.picture.width, placement.picture.height};
  // C=1: the cursor stays, so that the terminal never scrolls for the image.
  return ToTerminalAt(placement.column, placement.row,
                      seq::KittyDelete(kOverlayId) +
                          KittyPngCommands("a=T,q=2,C=1" + Key("i", kPictureId) + Key("p", 1),
                                           Png(surface, placement.picture, whole)));
}

std::string KittyView::DrawPart(const Surface& surface, const PicturePlacement& placement,
                                const PixelRect& screen_part) {
  const PixelSize& size = placement.picture;
  if (Terminal().frame_edits) {
    const PixelRect part = PicturePartShowing(screen_part, size);
    const std::string keys =
        "a=f,q=2" + Key("i", kPictureId) + Key("r", 1) + Key("x", part.x) + Key("y", part.y);
    return ToTerminal(KittyPngCommands(keys, Png(surface, size, part), Chunks::kEachWithTheKeys));
  }
  overlay_ = Union(overlay_, screen_part);
  const PixelRect part = PicturePartShowing(overlay_, size);
  const PixelSize& cell = placement.cell;
  // Placed at the cell that holds its corner, shifted within it by the pixels left over.
  return ToTerminalAt(
      placement.column + part.x / cell.width, placement.row + part.y / cell.height,
      KittyPngCommands("a=T,q=2,C=1,z=1" + Key("i", kOverlayId) + Key("p", 1) +
                           Key("X", part.x % cell.width) + Key("Y", part.y % cell.height),
                       Png(surface, size, part)));
}

// An image sent in chunks waits for its last (m=0): an empty one ends it, as an image that cannot
// be read. When nothing waits it is an empty image, refused. q=2: no answer either way.
std::string KittyView::EndCutImage() { return ToTerminal(seq::KittyCommand("q=2,m=0")); }

std::string KittyView::EraseImages() {
  return ToTerminal(seq::KittyDelete(kOverlayId)) + ToTerminal(seq::KittyDelete(kPictureId));
}

}  // namespace murvex
