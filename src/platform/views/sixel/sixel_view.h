// The chart as a sixel image (xterm as a VT340, mlterm, foot, konsole, ...): the exact picture,
// within the largest image the terminal takes; each tick of the clock draws the cells that
// changed, as a small image at its cell.
#pragma once

#include "platform/views/terminal_pixels/pixel_picture_view.h"

namespace murvex {

class SixelView final : public PixelPictureView {
 public:
  SixelView(Host& host, PixelTerminal terminal, const TerminalProfile& profile = {})
      : PixelPictureView(host, terminal, profile) {}

  // The bytes of the whole picture and of a change, as the view sends them.
  std::string DrawWhole(const Surface& surface, const PicturePlacement& placement) override;
  // The change widened to whole cells: a sixel image starts at a cell's corner.
  std::string DrawPart(const Surface& surface, const PicturePlacement& placement,
                       const PixelRect& screen_part) override;
};

}  // namespace murvex
