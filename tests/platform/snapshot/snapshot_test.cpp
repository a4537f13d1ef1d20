// The --snapshot image: the screen as CloseGraph finds it, pixel for pixel in the RGB of each
// palette entry, with the screen's pixel aspect, written whole or not at all.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/graph/graph.h"
#include "platform/graph/graph_fixture.h"
#include "platform/snapshot/snapshot_on_close.h"
#include "support/program_run.h"
#include "support/surface_picture.h"

namespace murvex::testing {
namespace {

namespace fs = std::filesystem;

// What the PNG's header chunks say.
struct PngHeader {
  png_uint_32 width = 0, height = 0;
  int bit_depth = 0, color_type = -1;
  png_uint_32 x_per_unit = 0, y_per_unit = 0;
  int unit = -1;
  bool has_phys = false;
  int palette_entries = 0;
};

bool ReadHeader(const std::string& path, PngHeader& header) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  int interlace = 0, compression = 0, filter = 0;
  png_get_IHDR(png, info, &header.width, &header.height, &header.bit_depth, &header.color_type,
               &interlace, &compression, &filter);
  header.has_phys =
      png_get_pHYs(png, info, &header.x_per_unit, &header.y_per_unit, &header.unit) != 0;
  png_colorp palette = nullptr;
  png_get_PLTE(png, info, &palette, &header.palette_entries);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

class SnapshotTest : public GraphTest {
 protected:
  void SetUp() override {
    GraphTest::SetUp();
    // The process id keeps runs of the suite from other build trees apart.
    dir_ = fs::path(::testing::TempDir()) /
           ("murvex-snapshot-" + std::to_string(getpid()) + "-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "screen.png").string();
    UseSnapshot(path_);
  }
  void TearDown() override {
    GraphTest::TearDown();
    fs::remove_all(dir_);
  }

  // CloseGraph hands the screen to a snapshot of `path`, as --snapshot does.
  void UseSnapshot(const std::string& path) {
    snapshot_.emplace(host, path);
    CurrentRuntime().close_hook = &*snapshot_;
  }

  // CloseGraph takes the image; the program writes it once the terminal is handed back.
  void CloseAndWrite() {
    CloseGraph();
    snapshot_->Write();
  }

  fs::path dir_;
  std::string path_;
  std::optional<SnapshotOnClose> snapshot_;
};

// The colours of the test drawing, from the colour table: light cyan background, red, yellow,
// white.
const std::map<char, Rgb> kShown = {{'.', {0x55, 0xFF, 0xFF}},
                                    {'4', {0xAA, 0x00, 0x00}},
                                    {'E', {0xFF, 0xFF, 0x55}},
                                    {'F', {0xFF, 0xFF, 0xFF}}};

// The drawing in the top-left corner; the rest of the screen is background.
const std::vector<std::string> kDrawing = {
    ".....F",  //
    ".444..",  //
    ".444..",  //
    "EEEEEE",  //
};

TEST_F(SnapshotTest, MatchesTheDrawingPixelForPixel) {
  SetBkColor(LightCyan);
  SetFillStyle(SolidFill, Red);
  Bar(1, 1, 3, 2);
  SetColor(Yellow);
  Line(0, 3, 5, 3);
  SetColor(White);
  Line(5, 0, 5, 0);
  CloseAndWrite();

  std::string error;
  const RgbImage image = ReadPng(path_, error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 350);
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool in_drawing = y < 4 && x < 6;
      const char c = in_drawing ? kDrawing[y][x] : '.';
      ASSERT_EQ(image.At(x, y), kShown.at(c)) << "first bad pixel (" << x << ", " << y << ")";
    }
  }
  EXPECT_TRUE(host.errors.empty());
}

// Sixteen colours at 4 bits a pixel, and 480 pixels a unit across against 350 down: a pixel
// 350/480 as wide as high, so the 640 x 350 image shows as 4:3.
TEST_F(SnapshotTest, IsAPaletteImageWithThePixelAspectOfA4To3Picture) {
  CloseAndWrite();
  PngHeader header;
  ASSERT_TRUE(ReadHeader(path_, header));
  EXPECT_EQ(header.width, 640U);
  EXPECT_EQ(header.height, 350U);
  EXPECT_EQ(header.bit_depth, 4);
  EXPECT_EQ(header.color_type, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(header.palette_entries, 16);
  ASSERT_TRUE(header.has_phys);
  EXPECT_EQ(header.x_per_unit, 480U);
  EXPECT_EQ(header.y_per_unit, 350U);
  EXPECT_EQ(header.unit, PNG_RESOLUTION_UNKNOWN);
}

// The image replaces an older file, and no temporary file is left beside it.
TEST_F(SnapshotTest, ReplacesTheFileWholeAndLeavesNothingElse) {
  {
    std::FILE* old = std::fopen(path_.c_str(), "wb");
    ASSERT_NE(old, nullptr);
    std::fputs("not an image", old);
    std::fclose(old);
  }
  CloseAndWrite();
  std::string error;
  const RgbImage image = ReadPng(path_, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(image.At(639, 349), (Rgb{0x00, 0x00, 0x00}));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"screen.png"});
}

// A file that cannot be written is reported in one line; the screen still closes as ever.
TEST_F(SnapshotTest, AFileThatCannotBeWrittenIsOneLineOnStandardError) {
  const std::string path = (dir_ / "missing" / "screen.png").string();
  UseSnapshot(path);
  CloseAndWrite();
  EXPECT_FALSE(GraphicsScreenOpen());
  EXPECT_EQ(view.close_calls, 1);
  ASSERT_EQ(host.errors.size(), 1U);
  EXPECT_EQ(host.errors[0],
            "murvex: cannot write the snapshot " + path + ": No such file or directory");
  EXPECT_TRUE(fs::is_empty(dir_));
}

// A whole run: colour 0 shows as the standard scheme's white background; a snapshot that cannot
// be written leaves the report as it is and ends with the exit code of a failed write.
TEST(SnapshotRun, WritesTheChartOrSaysWhyNot) {
  const fs::path dir =
      fs::path(::testing::TempDir()) / ("murvex-snapshot-run-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "chart.png").string();

  ScriptedHost host = ExampleHost();
  ProgramResult result = RunMurvex(host, "", nullptr, path);
  EXPECT_EQ(result.exit_code, 0);
  std::string error;
  const RgbImage image = ReadPng(path, error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(image.At(0, 0), (Rgb{0xFF, 0xFF, 0xFF}));
  EXPECT_TRUE(host.errors.empty());

  ScriptedHost failing_host = ExampleHost();
  result = RunMurvex(failing_host, "", nullptr, (dir / "missing" / "chart.png").string());
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(failing_host.errors.size(), 1U);
  EXPECT_NE(RowText(result.screen, 11).find("You were in MURVEX"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace murvex::testing
