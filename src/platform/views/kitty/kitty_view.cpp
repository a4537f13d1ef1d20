#include "platform/views/kitty/kitty_view.h"
#include "platform/screen/shown_colors.h"

#include <algorithm>
#include <span>
#include <vector>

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

// Every pixel of `part` lies in one of `over`.
bool CoveredWhole(const PixelRect& part, std::span<const PixelRect> over) {
  std::vector<bool> covered(static_cast<size_t>(part.width) * part.height, false);
  for (const PixelRect& rect : over) {
    const int left = std::max(rect.x, part.x);
    const int right = std::min(rect.x + rect.width, part.x + part.width);
    for (int y = std::max(rect.y, part.y); y < std::min(rect.y + rect.height, part.y + part.height);
         ++y) {
      for (int x = left; x < right; ++x) {
        covered[static_cast<size_t>(y - part.y) * part.width + (x - part.x)] = true;
      }
    }
  }
  return std::all_of(covered.begin(), covered.end(), [](bool pixel) { return pixel; });
}

}  // namespace

bool KittyView::Open(std::string& why) {
  if (LibPng(why) == nullptr) return false;
  return PixelPictureView::Open(why);
}

std::string KittyView::DrawWhole(const Surface& surface, const PicturePlacement& placement) {
  std::string deletes;
  for (const Overlay& overlay : overlays_) deletes += seq::KittyDelete(overlay.id);
  overlays_.clear();
  overlay_z_ = 0;
  const PixelRect whole{0, 0, placement.picture.width, placement.picture.height};
  // C=1: the cursor stays, so that the terminal never scrolls for the image.
  return ToTerminalAt(placement.column, placement.row,
                      deletes + KittyPngCommands("a=T,q=2,C=1" + Key("i", kPictureId) + Key("p", 1),
                                                 Png(surface, placement.picture, whole)));
}

std::string KittyView::LayOver(const Surface& surface, const PicturePlacement& placement,
                               const PixelRect& part) {
  int id = kOverlayId;
  while (std::any_of(overlays_.begin(), overlays_.end(),
                     [&](const Overlay& overlay) { return overlay.id == id; })) {
    ++id;
  }
  overlays_.push_back({id, part});
  const PixelSize& cell = placement.cell;
  // Placed at the cell that holds its corner, shifted within it by the pixels left over.
  return ToTerminalAt(
      placement.column + part.x / cell.width, placement.row + part.y / cell.height,
      KittyPngCommands("a=T,q=2,C=1" + Key("z", ++overlay_z_) + Key("i", id) + Key("p", 1) +
                           Key("X", part.x % cell.width) + Key("Y", part.y % cell.height),
                       Png(surface, placement.picture, part)));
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
  std::string out = LayOver(surface, placement, PicturePartShowing(screen_part, size));
  // Those under the newer ones whole show nothing any more.
  std::vector<PixelRect> newer;
  std::string deletes;
  for (size_t at = overlays_.size(); at-- > 0;) {
    const Overlay overlay = overlays_[at];
    if (!newer.empty() && CoveredWhole(overlay.part, newer)) {
      deletes += seq::KittyDelete(overlay.id);
      overlays_.erase(overlays_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    newer.push_back(overlay.part);
  }
  if (overlays_.size() > kMostOverlays) {
    // Many parts that overlap without covering one another: one image of the part they span.
    PixelRect spanned;
    for (const Overlay& overlay : overlays_) {
      spanned = Union(spanned, overlay.part);
      deletes += seq::KittyDelete(overlay.id);
    }
    overlays_.clear();
    // Taken off first: the one image may take one of their ids.
    out += ToTerminal(deletes);
    deletes.clear();
    out += LayOver(surface, placement, spanned);
  }
  return out + (deletes.empty() ? std::string() : ToTerminal(deletes));
}

// An image sent in chunks waits for its last (m=0): an empty one ends it, as an image that cannot
// be read. When nothing waits it is an empty image, refused. q=2: no answer either way.
std::string KittyView::EndCutImage() { return ToTerminal(seq::KittyCommand("q=2,m=0")); }

// Every id an image over the picture may have, shown or not: these bytes are also the ones a
// signal's way out writes, made before any image is shown.
std::string KittyView::EraseImages() {
  std::string deletes;
  for (int id = kOverlayId; id <= kOverlayId + kMostOverlays; ++id) deletes += seq::KittyDelete(id);
  overlays_.clear();
  return ToTerminal(deletes) + ToTerminal(seq::KittyDelete(kPictureId));
}

}  // namespace murvex
