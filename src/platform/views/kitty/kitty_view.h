// The chart as one kitty graphics image (kitty, konsole, WezTerm, ...): the exact picture, sent as
// a PNG; each tick of the clock edits the image where it changed, or, where the terminal cannot
// edit a shown image, lays a small image of what changed over it.
#pragma once

#include <vector>

#include "platform/views/terminal_pixels/pixel_picture_view.h"

namespace murvex {

class KittyView final : public PixelPictureView {
 public:
  KittyView(Host& host, PixelTerminal terminal, const TerminalProfile& profile = {})
      : PixelPictureView(host, terminal, profile) {}

  // The ids of the whole picture and of the first of the small images over it.
  static constexpr int kPictureId = 1;
  static constexpr int kOverlayId = 2;
  // At most this many small images stand over the picture: one more than that and they are
  // replaced by one of the part they all cover.
  static constexpr int kMostOverlays = 12;

  // Opens only where libpng can be loaded: every picture it sends is a PNG image.
  bool Open(std::string& why) override;

  // The bytes of the whole picture and of a change, as the view sends them.
  std::string DrawWhole(const Surface& surface, const PicturePlacement& placement) override;
  std::string DrawPart(const Surface& surface, const PicturePlacement& placement,
                       const PixelRect& screen_part) override;

 private:
  std::string EraseImages() override;
  std::string EndCutImage() override;

  // One small image over the picture: its id, and the picture pixels it shows.
  struct Overlay {
    int id = 0;
    PixelRect part;
  };
  // The bytes that lay an image of `part` (picture pixels) over the picture, above every other.
  std::string LayOver(const Surface& surface, const PicturePlacement& placement,
                      const PixelRect& part);

  // The small images over the picture, the oldest first; each shows what changed at a tick, so
  // that a tick sends only its own change. One that the newer ones cover whole is taken off.
  std::vector<Overlay> overlays_;
  int overlay_z_ = 0;  // the z of the newest, one above the one before
};

}  // namespace murvex
