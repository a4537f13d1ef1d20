// The icon the build draws: the chart's own cylinder in the chart's colours, as tall as the window
// shows it, on a transparent ground, at every size the desktop asks for.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flow/color_scheme.h"
#include "platform/screen/surface.h"
#include "support/desktop_test.h"
#include "support/pty_process.h"
#include "support/x_window.h"

namespace murvex::testing {
namespace {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bytes;  // RGBA, row by row
  const uint8_t* At(int x, int y) const { return &bytes[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Reads a PNG as RGBA; the colour type is reported so that a file without alpha is caught.
bool ReadRgba(const std::string& path, RgbaImage& image, png_uint_32& format_flags) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return false;
  format_flags = png.format;
  png.format = PNG_FORMAT_RGBA;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.bytes.resize(PNG_IMAGE_SIZE(png));
  return png_image_finish_read(&png, nullptr, image.bytes.data(), 0, nullptr) != 0;
}

struct Bounds {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};

// Where the icon is at least half opaque.
Bounds Opaque(const RgbaImage& image) {
  Bounds b;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.At(x, y)[3] < 128) continue;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.top = std::min(b.top, y);
      b.bottom = std::max(b.bottom, y);
    }
  }
  return b;
}

Rgb RgbAt(const RgbaImage& image, int x, int y) {
  const uint8_t* p = image.At(x, y);
  return Rgb{p[0], p[1], p[2]};
}

std::string IconPath(int size) {
  const std::string side = std::to_string(size);
  return std::string(MURVEX_BUILD_DIR "/src/icons/hicolor/") + side + "x" + side +
         "/apps/murvex.png";
}

class IconSize : public ::testing::TestWithParam<int> {};

TEST_P(IconSize, IsTheChartsCylinderAsTheWindowShowsIt) {
  const int size = GetParam();
  const std::string path = IconPath(size);
  RgbaImage icon;
  png_uint_32 format = 0;
  ASSERT_TRUE(ReadRgba(path, icon, format)) << path;
  EXPECT_EQ(icon.width, size);
  EXPECT_EQ(icon.height, size);
  EXPECT_NE(format & PNG_FORMAT_FLAG_ALPHA, 0u) << "the ground must be transparent";
  for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}}) {
    EXPECT_EQ(icon.At(x, y)[3], 0) << "corner " << x << "," << y;
  }

  // The cylinder drawn for the chart is 161 pixels wide and 230 rows high; a row is 480/350 of a
  // pixel's width high on the 4:3 screen, so it shows about twice as high as wide. Unstretched it
  // would be 1.43 times.
  const Bounds b = Opaque(icon);
  ASSERT_GE(b.right, b.left);
  const double width = b.right - b.left + 1;
  const double height = b.bottom - b.top + 1;
  const double shown = 230.0 * 480.0 / 350.0 / 161.0;
  EXPECT_NEAR(height / width, shown, shown * 2.0 / width) << width << " x " << height;
  EXPECT_GE(height, size * 0.9 - 1) << "the cylinder fills the icon's height";
  EXPECT_NEAR((b.left + b.right) / 2.0, (size - 1) / 2.0, 1.0) << "centred across";

  // Three quarters used: the used colour left, the free colour in the front right quarter of the
  // side, exactly where one colour covers the icon pixel.
  // The standard scheme's magenta and yellow, as the EGA shows them.
  ASSERT_EQ(StandardScheme.UsedPieColor, 5);
  ASSERT_EQ(StandardScheme.FreePieColor, 14);
  const Rgb used{0xAA, 0x00, 0xAA};
  const Rgb free{0xFF, 0xFF, 0x55};
  const int low = b.top + static_cast<int>(height * 0.7);
  EXPECT_EQ(RgbAt(icon, b.left + static_cast<int>(width * 0.25), low), used);
  EXPECT_EQ(RgbAt(icon, b.left + static_cast<int>(width * 0.75), low), free);
  EXPECT_EQ(icon.At(b.left + static_cast<int>(width * 0.75), low)[3], 255);
}

INSTANTIATE_TEST_SUITE_P(Icon, IconSize, ::testing::Values(16, 32, 48, 64, 128, 256),
                         [](const auto& info) {
                           const std::string side = std::to_string(info.param);
                           return side + "x" + side;
                         });

// The window shows the same icon as the launcher, as a window manager reads it from the window.
class WindowIcon : public WindowTest {};

TEST_F(WindowIcon, IsTheLaunchersIcon) {
  RgbaImage launcher;
  png_uint_32 format = 0;
  ASSERT_TRUE(ReadRgba(IconPath(64), launcher, format));

  PtyProcess run(OnTheDesktop({"--display=window"}));
  XWindowClient x(server.Display());
  auto window = x.WaitForWindow(ChartWindowTitle(), std::chrono::seconds(10));
  ASSERT_TRUE(window.has_value()) << run.Screen().Dump();
  auto icon = x.IconOf(*window);
  ASSERT_TRUE(icon.has_value()) << "the window has no icon";
  ASSERT_EQ(icon->width, 64);
  ASSERT_EQ(icon->height, 64);
  int differing = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x_at = 0; x_at < 64; ++x_at) {
      const uint8_t* p = launcher.At(x_at, y);
      const uint32_t want =
          uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
      if (icon->argb[static_cast<size_t>(y) * 64 + x_at] != want) ++differing;
    }
  }
  EXPECT_EQ(differing, 0) << "pixels of the window's icon differ from the launcher's";
  run.Send("x");
  EXPECT_TRUE(run.WaitForExit(std::chrono::seconds(10)).has_value());
}

}  // namespace
}  // namespace murvex::testing
