// Which rows of the grid a change of the surface touches, found by comparing the surface with a
// copy of it as it stood when last looked at: a clock tick touches one row of 25.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/screen/surface.h"

namespace murvex {

struct CellRows {
  int first = 0;  // 0-based, both included; empty when last < first
  int last = -1;
  int Count() const { return last < first ? 0 : last - first + 1; }
};

class SurfaceChanges {
 public:
  // The rows whose pixels or drawn characters differ from the surface of the last call; every row
  // on the first call and when the palette changed, since every colour may then show another way.
  CellRows Take(const Surface& surface);

 private:
  void Include(CellRows& rows, int first, int last) const;

  bool known_ = false;
  std::vector<uint8_t> pixels_;
  std::array<uint8_t, 16> palette_{};
  std::vector<GlyphMark> glyphs_;
};

}  // namespace murvex
