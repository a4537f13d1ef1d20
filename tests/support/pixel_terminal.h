// What a terminal that shows pixels shows after the bytes a view sent: the cursor moves, kitty
// graphics commands (their PNG read by libpng) and sixel images (read by libsixel's decoder),
// each drawn where the terminal would draw it. It knows nothing of how the views make them.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/terminal/terminal_replies.h"
#include "support/rgb_image.h"

namespace murvex::testing {

class PixelTerminal {
 public:
  // A terminal of `columns` x `rows` cells of `cell` pixels, its background `background`.
  PixelTerminal(int columns, int rows, PixelSize cell, Rgb background);

  // Takes the bytes in; false, with a reason in `error`, at the first it cannot read.
  bool Feed(std::string_view bytes, std::string& error);
  // What the terminal shows now, pixel for pixel.
  RgbImage Shown() const;
  // How many kitty images it holds.
  size_t KittyImages() const { return kitty_.size(); }

 private:
  struct KittyImage {
    RgbImage pixels;
    int x = 0;  // where it is placed, in terminal pixels
    int y = 0;
    int z = 0;
  };
  bool Kitty(std::string_view command, std::string& error);
  bool Sixel(std::string_view image, std::string& error);

  PixelSize cell_;
  RgbImage text_;  // what sixel and the background leave; kitty images stand over it
  std::map<int, KittyImage> kitty_;
  int cursor_column_ = 1;
  int cursor_row_ = 1;
  // A kitty image sent in chunks, until the last.
  std::string pending_keys_;
  std::string pending_data_;
};

}  // namespace murvex::testing
