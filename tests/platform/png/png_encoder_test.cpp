// The PNG encoder: what it writes reads back, through libpng's own reader, as the pixels it was
// given, in every kind the program makes; what it cannot write it says why.
#include "platform/png/png_encoder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "platform/png/libpng_functions.h"

namespace murvex::testing {
namespace {

struct Rgba {
  uint8_t r, g, b, a;
  bool operator==(const Rgba&) const = default;
};

// The image read back as RGBA, or empty when libpng cannot read it.
std::vector<Rgba> ReadBack(const std::string& file, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<Rgba> pixels(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return pixels;
}

struct KindCase {
  const char* name;
  PngPicture::Kind kind;
  int bit_depth;
};
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

class EncodedKind : public ::testing::TestWithParam<KindCase> {};

// An odd width, so that packed rows end part-way through a byte.
TEST_P(EncodedKind, ReadsBackAsThePixelsGiven) {
  const KindCase& c = GetParam();
  constexpr int kWidth = 13;
  constexpr int kHeight = 5;
  const int colors = c.kind == PngPicture::Kind::kPalette ? 1 << c.bit_depth : 0;
  std::vector<Rgb> palette;
  for (int i = 0; i < colors; ++i) {
    palette.push_back(Rgb{static_cast<uint8_t>(i * 37), static_cast<uint8_t>(255 - i),
                          static_cast<uint8_t>(i * 11)});
  }
  // What each pixel is to be, and the rows that say so in the kind's own layout.
  std::vector<Rgba> expected;
  PngPicture picture{.kind = c.kind,
                     .width = kWidth,
                     .height = kHeight,
                     .bit_depth = c.bit_depth,
                     .rows = {},
                     .palette = palette,
                     .x_per_unit = 480,
                     .y_per_unit = 350,
                     .smallest = c.kind == PngPicture::Kind::kPalette};
  std::vector<std::vector<uint8_t>> rows(kHeight, std::vector<uint8_t>(picture.RowBytes(), 0));
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int n = x * 7 + y * 3;
      std::vector<uint8_t>& row = rows[static_cast<size_t>(y)];
      switch (c.kind) {
        case PngPicture::Kind::kRgb:
          row[x * 3] = static_cast<uint8_t>(n);
          row[x * 3 + 1] = static_cast<uint8_t>(n * 2);
          row[x * 3 + 2] = static_cast<uint8_t>(255 - n);
          expected.push_back({row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 255});
          break;
        case PngPicture::Kind::kRgba:
          row[x * 4] = static_cast<uint8_t>(n);
          row[x * 4 + 1] = static_cast<uint8_t>(n * 2);
          row[x * 4 + 2] = static_cast<uint8_t>(255 - n);
          row[x * 4 + 3] = 255;  // opaque, so that reading back leaves the colours as they are
          expected.push_back({row[x * 4], row[x * 4 + 1], row[x * 4 + 2], 255});
          break;
        case PngPicture::Kind::kPalette: {
          const int index = n % colors;
          const int per_byte = 8 / c.bit_depth;
          const int shift = 8 - c.bit_depth * (x % per_byte + 1);
          row[static_cast<size_t>(x / per_byte)] |= static_cast<uint8_t>(index << shift);
          const Rgb rgb = palette[static_cast<size_t>(index)];
          expected.push_back({rgb.r, rgb.g, rgb.b, 255});
          break;
        }
      }
    }
  }
  for (const auto& row : rows) picture.rows.push_back(row.data());

  std::string file;
  std::string why;
  ASSERT_TRUE(EncodePng(picture, file, why)) << why;
  int width = 0;
  int height = 0;
  const std::vector<Rgba> pixels = ReadBack(file, width, height);
  EXPECT_EQ(width, kWidth);
  EXPECT_EQ(height, kHeight);
  EXPECT_TRUE(pixels == expected);
  // The aspect goes with the image.
  EXPECT_NE(file.find("pHYs"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EncodedKind,
    ::testing::Values(KindCase{"Rgb", PngPicture::Kind::kRgb, 8},
                      KindCase{"Rgba", PngPicture::Kind::kRgba, 8},
                      KindCase{"PaletteOneBit", PngPicture::Kind::kPalette, 1},
                      KindCase{"PaletteTwoBits", PngPicture::Kind::kPalette, 2},
                      KindCase{"PaletteFourBits", PngPicture::Kind::kPalette, 4},
                      KindCase{"PaletteEightBits", PngPicture::Kind::kPalette, 8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PngEncoder, RefusesPicturesThatDoNotAddUp) {
  const std::vector<uint8_t> row(64, 0);
  const auto picture = [&](PngPicture::Kind kind, int width, int height, int depth, size_t rows,
                           size_t colors) {
    PngPicture p;
    p.kind = kind;
    p.width = width;
    p.height = height;
    p.bit_depth = depth;
    p.rows.assign(rows, row.data());
    p.palette.assign(colors, Rgb{1, 2, 3});
    return p;
  };
  using Kind = PngPicture::Kind;
  for (const PngPicture& bad : {picture(Kind::kRgb, 0, 2, 8, 2, 0),         // no width
                                picture(Kind::kRgb, 4, 3, 8, 2, 0),         // a row missing
                                picture(Kind::kRgba, 4, 2, 4, 2, 0),        // 4 bits a channel
                                picture(Kind::kPalette, 4, 2, 1, 2, 3),     // 3 colours in 1 bit
                                picture(Kind::kPalette, 4, 2, 3, 2, 2),     // no such depth
                                picture(Kind::kPalette, 4, 2, 2, 2, 0)}) {  // no palette
    std::string file = "stale";
    std::string why;
    EXPECT_FALSE(EncodePng(bad, file, why));
    EXPECT_EQ(why, "the image's size does not match its pixels");
    EXPECT_TRUE(file.empty());
  }
}

// A machine without the library, or with something else under its name, gets the reason.
TEST(LibPng, WhatCannotBeLoadedSaysWhy) {
  std::string why;
  EXPECT_EQ(LoadLibPng("libpng-that-is-not-there.so.0", why), nullptr);
  EXPECT_NE(why.find("cannot load libpng"), std::string::npos) << why;
  EXPECT_NE(why.find("libpng-that-is-not-there.so.0"), std::string::npos) << why;
  why.clear();
  EXPECT_EQ(LoadLibPng("libz.so.1", why), nullptr);
  EXPECT_EQ(why, "cannot use libpng: libz.so.1 has no png_create_write_struct");
  why.clear();
  EXPECT_NE(LibPng(why), nullptr) << why;
  EXPECT_EQ(LibPngFileName(), "libpng16.so.16");
}

}  // namespace
}  // namespace murvex::testing
