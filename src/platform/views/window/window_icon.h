// The window's icon: the chart's cylinder as the build draws it for the desktop's icon theme
// (tools/draw_icon.cpp), 64 x 64 RGBA pixels, not premultiplied, row by row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace murvex {

inline constexpr int kWindowIconSize = 64;
inline constexpr size_t kWindowIconBytes = size_t{kWindowIconSize} * kWindowIconSize * 4;

// Defined in the source draw_icon writes at build time.
extern const std::array<uint8_t, kWindowIconBytes> kWindowIconRgba;

}  // namespace murvex
