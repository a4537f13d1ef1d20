// Build-time tool: draws MURVEX's icon with the program's own graphics library and chart code: the
// chart's disk cylinder, three quarters used, in the standard scheme's colours, on a transparent
// ground. The screen's pixels are taller than wide (640 x 350 fill a 4:3 picture), so the cylinder
// is stretched as the window shows it before it is scaled to each icon size.
//
// Usage: draw_icon OUTPUT_DIR WINDOW_ICON.cpp SIZE... writes OUTPUT_DIR/SIZExSIZE/apps/murvex.png
// for each SIZE, the hicolor theme's layout, and the window's icon as a C++ source (see
// platform/views/window/window_icon.h), so that the program reads no icon file at run time.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chart/chart_screen.h"
#include "chart/disk_cylinder.h"
#include "disk/disk_figures.h"
#include "flow/color_scheme.h"
#include "platform/graph/current_surface.h"
#include "platform/graph/graph.h"
#include "platform/png/png_encoder.h"
#include "platform/run/run_registry.h"
#include "platform/screen/shown_colors.h"
#include "platform/screen/surface.h"
#include "platform/seams/screen_view.h"
#include "platform/views/window/window_icon.h"

namespace murvex {
namespace {

// How tall a screen pixel shows, in widths: 640 x 350 fill a 4:3 picture.
constexpr double kPixelHeight = 480.0 / 350.0;
// The cylinder is drawn as the chart draws it for a drive three quarters full.
constexpr int kUsedDegrees = 270;
// A blank border around the cylinder, as a share of the icon's side.
constexpr double kMargin = 1.0 / 32.0;

struct Box {
  int left = kScreenWidth, top = kScreenHeight, right = -1, bottom = -1;  // inclusive
};

// Draws the chart's cylinder on the in-memory screen. There is no host: a screen that shows nowhere
// opens without one, and nothing drawn asks one anything.
void DrawCylinder() {
  static NoScreenView no_view;
  CurrentRuntime() = Runtime{.host = nullptr, .view = &no_view};
  ResetGraphics();
  InstallScheme(StandardScheme);
  Figures.UsedDegrees = kUsedDegrees;
  ChooseGraphMode();
  OpenChartScreen();
  DrawDiskCylinder();
}

// The drawn pixels' bounds: everything not in the background colour.
Box DrawnBox(const Surface& surface) {
  Box box;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (surface.At(x, y) == 0) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// A square RGBA image, row by row, top row first.
struct RgbaIcon {
  int size = 0;
  std::vector<uint8_t> bytes;  // size x size x 4
};

// The icon as a PNG file at `path`; false, with a one-line reason, when it cannot be written.
bool WriteIconPng(const RgbaIcon& icon, const std::string& path, std::string& why) {
  PngPicture picture{.kind = PngPicture::Kind::kRgba,
                     .width = icon.size,
                     .height = icon.size,
                     .bit_depth = 8,
                     .rows = {},
                     .palette = {},
                     .x_per_unit = 0,
                     .y_per_unit = 0,
                     .smallest = false};
  for (size_t y = 0; y < static_cast<size_t>(icon.size); ++y) {
    picture.rows.push_back(icon.bytes.data() + y * picture.RowBytes());
  }
  std::string encoded;
  if (!EncodePng(picture, encoded, why)) return false;
  std::ofstream out(path, std::ios::binary);
  out.write(encoded.data(), static_cast<std::streamsize>(encoded.size()));
  out.close();
  if (out.fail()) why = "the file could not be written";
  return !out.fail();
}

// The cylinder as a size x size RGBA image: each icon pixel is the average of the screen area it
// covers (colour weighted by coverage, so the edges blend into transparency, not into the white
// ground).
RgbaIcon Icon(const Surface& surface, const Box& box, int size) {
  const double width = box.right - box.left + 1;
  const double height = (box.bottom - box.top + 1) * kPixelHeight;
  const double usable = size * (1 - 2 * kMargin);
  const double scale = usable / std::max(width, height);  // icon pixels per screen width
  const double origin_x = (size - width * scale) / 2;
  const double origin_y = (size - height * scale) / 2;
  RgbaIcon image{.size = size, .bytes = {}};
  image.bytes.assign(static_cast<size_t>(size) * size * 4, 0);
  for (int iy = 0; iy < size; ++iy) {
    for (int ix = 0; ix < size; ++ix) {
      // The icon pixel's square in screen coordinates (x in pixels, y in screen rows).
      const double x0 = box.left + (ix - origin_x) / scale;
      const double x1 = box.left + (ix + 1 - origin_x) / scale;
      const double y0 = box.top + (iy - origin_y) / scale / kPixelHeight;
      const double y1 = box.top + (iy + 1 - origin_y) / scale / kPixelHeight;
      double sum[3] = {0, 0, 0};
      double covered = 0;
      for (int sy = std::max(0, static_cast<int>(std::floor(y0)));
           sy < std::min(kScreenHeight, static_cast<int>(std::ceil(y1))); ++sy) {
        const double dy = std::min(y1, sy + 1.0) - std::max(y0, static_cast<double>(sy));
        for (int sx = std::max(0, static_cast<int>(std::floor(x0)));
             sx < std::min(kScreenWidth, static_cast<int>(std::ceil(x1))); ++sx) {
          const uint8_t color = surface.At(sx, sy);
          if (color == 0) continue;
          const double weight =
              dy * (std::min(x1, sx + 1.0) - std::max(x0, static_cast<double>(sx)));
          const Rgb rgb = ShownRgb(surface, color);
          sum[0] += rgb.r * weight;
          sum[1] += rgb.g * weight;
          sum[2] += rgb.b * weight;
          covered += weight;
        }
      }
      const double area = (x1 - x0) * (y1 - y0);
      if (covered <= 0) continue;
      uint8_t* pixel = &image.bytes[(static_cast<size_t>(iy) * size + ix) * 4];
      for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uint8_t>(std::lround(sum[c] / covered));
      pixel[3] = static_cast<uint8_t>(std::lround(std::min(1.0, covered / area) * 255));
    }
  }
  return image;
}

// The window's icon as the definition of kWindowIconRgba.
bool WriteWindowIconSource(const RgbaIcon& icon, const std::string& path) {
  std::ofstream out(path);
  out << "// Generated by draw_icon from the chart's cylinder; do not edit.\n"
      << "#include \"platform/views/window/window_icon.h\"\n\n"
      << "namespace murvex {\n\n"
      << "const std::array<uint8_t, kWindowIconBytes> kWindowIconRgba = {";
  for (size_t i = 0; i < icon.bytes.size(); ++i) {
    out << (i % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(icon.bytes[i]) << ",";
  }
  out << "\n};\n\n}  // namespace murvex\n";
  out.close();
  return !out.fail();
}

}  // namespace
}  // namespace murvex

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: draw_icon OUTPUT_DIR WINDOW_ICON.cpp SIZE...\n");
    return 2;
  }
  murvex::DrawCylinder();
  const murvex::Surface& surface = murvex::CurrentSurface();
  const murvex::Box box = murvex::DrawnBox(surface);
  if (box.right < box.left) {
    std::fprintf(stderr, "draw_icon: the cylinder drew nothing\n");
    return 1;
  }
  if (!murvex::WriteWindowIconSource(murvex::Icon(surface, box, murvex::kWindowIconSize),
                                     argv[2])) {
    std::fprintf(stderr, "draw_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 8 || size > 1024) {
      std::fprintf(stderr, "draw_icon: not an icon size: %s\n", argv[i]);
      return 2;
    }
    const std::string side = std::to_string(size);
    const std::filesystem::path folder =
        std::filesystem::path(argv[1]) / (side + "x" + side) / "apps";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::string why;
    const std::string path = (folder / "murvex.png").string();
    if (error || !murvex::WriteIconPng(murvex::Icon(surface, box, size), path, why)) {
      std::fprintf(stderr, "draw_icon: cannot write %s: %s\n", path.c_str(),
                   error ? error.message().c_str() : why.c_str());
      return 1;
    }
  }
  return 0;
}
