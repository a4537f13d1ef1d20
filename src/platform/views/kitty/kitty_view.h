// The chart as one kitty graphics image (kitty, konsole, WezTerm, ...): the exact picture, sent as
// a PNG; each tick of the clock edits the image where it changed, or, where the terminal cannot
// edit a shown image, replaces one small second image over it.
#pragma once

#include "platform/views/terminal_pixels/pixel_picture_view.h"

namespace murvex {

class KittyView final : public PixelPictureView {
 public:
  KittyView(Host& host, PixelTerminal terminal, const TerminalProfile& profile = {})
      : PixelPictureView(host, terminal, profile) {}

  // The ids of the whole picture and of the small image over it.
  static constexpr int kPictureId = 1;
  static constexpr int kOverlayId = 2;

  // Opens only where libpng can be loaded: every picture it sends is a PNG image.
  bool Open(std::string& why) override;

  // The bytes of the whole picture and of a change, as the view sends them.
  std::string DrawWhole(const Surface& surface, const PicturePlacement& placement) override;
  std::string DrawPart(const Surface& surface, const PicturePlacement& placement,
                       const PixelRect& screen_part) override;

 private:
  std::string EraseImages() override;
  std::string EndCutImage() override;

  // The screen pixels the second image covers: every part changed since the whole picture was
  // drawn, since replacing it shows the picture as first drawn where it no longer reaches.
  PixelRect overlay_;
};

}  // namespace murvex
