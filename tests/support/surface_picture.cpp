/*
 * Captures the program's screen as surface copies or PNG files and checks it against picture rows
 * or golden images, or measures shapes and text on it. ChartScreen runs the program with a
 * capturing view, OnChartScreen runs a test's function on the opened chart screen, and
 * ChartOfDriveC runs the built binary and reads the snapshot it wrote. The region and golden
 * checks save PNGs when they meet a wrong pixel. File-scope pointers carry OnChartScreen's
 * arguments into RunBody, so its calls must not overlap.
 */
#include "support/surface_picture.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string_view>
#include <utility>

#include "chart/chart_screen.h"
#include "clock/live_clock.h"
#include "platform/graph/current_surface.h"
#include "platform/graph/graph.h"
#include "platform/graph/graph_fixture.h"
#include "platform/run/run_registry.h"
#include "platform/screen/shown_colors.h"
#include "platform/startup/run_program.h"
#include "support/png_reading.h"
#include "support/program_run.h"

namespace murvex::testing {

// Copies the whole surface and ignores the delta, so each frame can be read without the ones
// before it. Nothing is added to the output string.
void CapturingView::Refresh(const Surface& surface, const ScreenDelta&, std::string&) {
  frames_.push_back(std::make_shared<const Surface>(surface));
}

// Close is handed no surface, so it copies the current one; ChartScreen reads that copy after the
// run has ended.
void CapturingView::Close() { closed_ = std::make_shared<const Surface>(CurrentSurface()); }

// The static empty surface gives the returned reference something to refer to when Close was never
// called.
const Surface& CapturingView::closed() const {
  static const Surface kNone{};
  return closed_ ? *closed_ : kNone;
}

// The expectations do not stop the test: after a failed run the caller still gets a surface, an
// empty one if the view was never closed. It is returned by value because the view ends with this
// function.
Surface ChartScreen(ScriptedHost& host, const std::string& tail) {
  CapturingView view;
  const ProgramResult result = RunMurvex(host, tail, &view);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(view.was_closed()) << "the program ended without showing the chart";
  return view.closed();
}

namespace {

// RunBody takes no arguments, so the test's function and scheme reach it through these pointers.
// They are set only while OnChartScreen runs.
const std::function<void()>* Body = nullptr;
const ColorScheme* BodyScheme = nullptr;

// The steps of the main sequence that come before the chart is drawn, then the test's own.
void RunBody() {
  // The test's function comes last, so that it finds the driver registered, the scheme installed
  // and the chart screen opened.
  RegisterBGIdriver(&EgaVgaDriver);
  InstallScheme(*BodyScheme);
  ResetClockState();
  ChooseGraphMode();
  OpenChartScreen();
  (*Body)();
}

}  // namespace

// Only the addresses of `scheme` and `body` are kept, and they are cleared after the run so that
// no pointer to the caller's objects stays behind. A non-zero exit status fails the test but does
// not end it.
void OnChartScreen(ScriptedHost& host, const ColorScheme& scheme,
                   const std::function<void()>& body) {
  NoScreenView view;
  Body = &body;
  BodyScheme = &scheme;
  const int exit_code = ExitStatus(RunProgram(host, view, ProgramSetup{}, RunBody));
  Body = nullptr;
  BodyScheme = nullptr;
  EXPECT_EQ(exit_code, 0) << "the chart screen did not open";
}

namespace {

bool OnScreen(int x, int y) { return x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight; }

// The picture notation is the graphics library tests' own: a hex digit per colour number, '.' for
// colour 0.
bool IsPictureChar(char c) {
  return std::string_view(".0123456789ABCDEF").find(c) != std::string_view::npos;
}

// The mask keeps the index within the 16 digits. A colour such as 16 prints as '0', not '.', so it
// can still be told from colour 0.
char PictureChar(uint8_t color) { return color == 0 ? '.' : "0123456789ABCDEF"[color & 15]; }

// A file name for this test's output, in the working directory (the build tree under ctest).
std::string OutputName(const std::string& what) {
  // There is no current test outside a running one, hence the fallback name. Parameterized tests
  // have '/' in their names, which would otherwise be taken for a directory: "A/B.C/0" becomes
  // "A_B.C_0".
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "murvex";
  for (char& c : name) {
    if (c == '/' || c == ' ') c = '_';
  }
  return name + "-" + what + ".png";
}

// Draws the screen's region, or with `expected` the rows laid over it. Where a row is shorter than
// the widest, the expected image keeps the screen's pixel, so the two images differ only where
// RegionIs compares.
RgbImage RegionImage(const Surface& screen, int x, int y, const std::vector<std::string>& rows,
                     bool expected) {
  RgbImage image;
  image.height = static_cast<int>(rows.size());
  for (const std::string& row : rows)
    image.width = std::max(image.width, static_cast<int>(row.size()));
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (int dy = 0; dy < image.height; ++dy) {
    for (int dx = 0; dx < image.width; ++dx) {
      const int sx = x + dx;
      const int sy = y + dy;
      uint8_t color = OnScreen(sx, sy) ? screen.At(sx, sy) : 0;
      const std::string& row = rows[static_cast<size_t>(dy)];
      if (expected && dx < static_cast<int>(row.size())) color = PictureColor(row[dx]);
      image.pixels[static_cast<size_t>(dy) * image.width + dx] =
          ShownRgb(screen, static_cast<uint8_t>(color));
    }
  }
  return image;
}

}  // namespace

// Rows come out quoted and with commas, in the form of a list of strings. Pixels off the screen
// become blanks, which RegionIs does not accept as picture characters.
std::string RegionText(const Surface& screen, int x, int y, int width, int height) {
  std::string text;
  for (int sy = y; sy < y + height; ++sy) {
    text += "  \"";
    for (int sx = x; sx < x + width; ++sx) {
      text += OnScreen(sx, sy) ? PictureChar(screen.At(sx, sy)) : ' ';
    }
    text += "\",\n";
  }
  return text;
}

::testing::AssertionResult RegionIs(const Surface& screen, int x, int y,
                                    const std::vector<std::string>& rows) {
  // Rows may differ in length, and each is compared only as far as it goes. A character outside
  // the notation or a position off the screen fails at once, even after a differing pixel was
  // found.
  int width = 0;
  std::ostringstream first;
  bool differs = false;
  for (size_t dy = 0; dy < rows.size(); ++dy) {
    width = std::max(width, static_cast<int>(rows[dy].size()));
    for (size_t dx = 0; dx < rows[dy].size(); ++dx) {
      const int sx = x + static_cast<int>(dx);
      const int sy = y + static_cast<int>(dy);
      if (!IsPictureChar(rows[dy][dx])) {
        return ::testing::AssertionFailure()
               << "the picture has '" << rows[dy][dx] << "' in row " << dy << ", column " << dx;
      }
      if (!OnScreen(sx, sy)) {
        return ::testing::AssertionFailure()
               << "the picture reaches (" << sx << ", " << sy << "), off the screen";
      }
      const uint8_t expected = PictureColor(rows[dy][dx]);
      // Only the first difference is noted, but the loop goes on: the remaining rows still have to
      // be checked for notation and bounds, and `width` must cover them all for the printed
      // region.
      if (!differs && screen.At(sx, sy) != expected) {
        first << "first bad pixel (" << sx << ", " << sy << "): colour " << int{screen.At(sx, sy)}
              << ", expected " << int{expected};
        differs = true;
      }
    }
  }
  if (!differs) return ::testing::AssertionSuccess();

  // The corner keeps the images of different regions in one test from overwriting each other.
  const std::string corner = std::to_string(x) + "_" + std::to_string(y);
  const std::string actual_png = OutputName(corner + "-actual");
  const std::string expected_png = OutputName(corner + "-expected");
  WritePng(actual_png, RegionImage(screen, x, y, rows, false));
  WritePng(expected_png, RegionImage(screen, x, y, rows, true));
  std::string expected_text;
  for (const std::string& row : rows) expected_text += "  \"" + row + "\",\n";
  return ::testing::AssertionFailure()
         << first.str() << "\nregion from (" << x << ", " << y << "), expected:\n"
         << expected_text << "actual:\n"
         << RegionText(screen, x, y, width, static_cast<int>(rows.size())) << "saved as "
         << actual_png << " and " << expected_png;
}

std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << "x " << box.left << " to " << box.right << ", y " << box.top << " to "
             << box.bottom;
}

// Fills outward from the start pixel through neighbours of the same colour, counting pixels and
// widening the box. Only the four sides connect, so areas that touch at a corner are separate
// faces. A start off the screen gives a default Face.
Face FaceAt(const Surface& screen, int x, int y) {
  Face face;
  if (!OnScreen(x, y)) return face;
  face.color = screen.At(x, y);
  face.box = Box{x, y, x, y};
  std::vector<bool> seen(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  std::deque<std::pair<int, int>> todo{{x, y}};
  seen[static_cast<size_t>(y) * kScreenWidth + x] = true;
  while (!todo.empty()) {
    const auto [px, py] = todo.front();
    todo.pop_front();
    ++face.pixels;
    face.box.left = std::min(face.box.left, px);
    face.box.right = std::max(face.box.right, px);
    face.box.top = std::min(face.box.top, py);
    face.box.bottom = std::max(face.box.bottom, py);
    for (const auto& [nx, ny] : {std::pair{px + 1, py}, std::pair{px - 1, py},
                                 std::pair{px, py + 1}, std::pair{px, py - 1}}) {
      if (!OnScreen(nx, ny) || screen.At(nx, ny) != face.color) continue;
      const size_t index = static_cast<size_t>(ny) * kScreenWidth + nx;
      if (seen[index]) continue;
      // Marked when queued, not when taken out: a pixel reached from two neighbours would
      // otherwise be queued and counted twice.
      seen[index] = true;
      todo.emplace_back(nx, ny);
    }
  }
  return face;
}

// The window's edges are inclusive and are clipped to the screen. The box starts inverted, so
// `right` is still negative if the colour was not found, and a default Box is returned instead.
Box ExtentOf(const Surface& screen, uint8_t color, const Box& window) {
  Box box{kScreenWidth, kScreenHeight, -1, -1};
  for (int y = std::max(window.top, 0); y <= std::min(window.bottom, kScreenHeight - 1); ++y) {
    for (int x = std::max(window.left, 0); x <= std::min(window.right, kScreenWidth - 1); ++x) {
      if (screen.At(x, y) != color) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box.right < 0 ? Box{} : box;
}

// Reads the recorded glyph marks, not the pixels, and only those with exactly this y. Of several
// marks at one x the last counts. Cells are 8 pixels apart and the first gap ends the text: marks
// at 100, 108 and 124 give two characters from x 100.
std::string TextAt(const Surface& screen, int x, int y, uint8_t color) {
  std::map<int, GlyphMark> row;
  for (const GlyphMark& mark : screen.glyphs) {
    if (mark.y == y) row[mark.x] = mark;
  }
  std::string text;
  for (int cell = x;; cell += 8) {
    auto found = row.find(cell);
    if (found == row.end()) break;
    // A glyph in another colour ends the text with '~', which tells it from a text that simply
    // stops there.
    if (found->second.color != color) {
      text += '~';
      break;
    }
    text += static_cast<char>(found->second.code);
  }
  return text;
}

// `error` is written only on failure and never cleared, so callers that test it must pass it in
// empty.
RgbImage ReadPng(const std::string& path, std::string& error) {
  RgbImage image;
  std::string why;
  if (!ReadPngFile(path, image, why)) {
    error = path + ": " + why;
    return RgbImage{};
  }
  return image;
}

RgbImage ChartOfDriveC(const std::string& drive_path, const std::string& name, std::string& error) {
  const std::string snapshot =
      (std::filesystem::path(::testing::TempDir()) / ("murvex-" + name + ".png")).string();
  // A snapshot left by an earlier run must not be read as this run's result.
  std::filesystem::remove(snapshot);
  const std::string command = std::string("timeout 30 ") + MURVEX_BINARY +
                              " --display=none --snapshot=" + snapshot +
                              " --drive=C:" + drive_path + " C </dev/null >/dev/null";
  // `timeout` exits with a non-zero status when it has to stop the program, so a hang of 30
  // seconds is reported here like any other failure.
  if (std::system(command.c_str()) != 0) {
    error = "failed: " + command;
    return RgbImage{};
  }
  RgbImage image = ReadPng(snapshot, error);
  std::filesystem::remove(snapshot);
  return image;
}

// The pixels are flattened to three bytes each, as PNG_FORMAT_RGB expects. The row stride of 0
// tells libpng that rows follow each other without padding.
bool WritePng(const std::string& path, const RgbImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes;
  bytes.reserve(image.pixels.size() * 3);
  for (const Rgb& p : image.pixels) {
    bytes.push_back(p.r);
    bytes.push_back(p.g);
    bytes.push_back(p.b);
  }
  return png_image_write_to_file(&png, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

::testing::AssertionResult MatchesGolden(const std::string& actual_path, const std::string& name) {
  const std::string golden_path = std::string(MURVEX_TEST_DATA) + "/golden/" + name + ".png";
  const char* update = std::getenv("MURVEX_UPDATE_GOLDEN");
  // Only the value "1" rewrites the golden image; the actual file is then copied without being
  // compared.
  if (update != nullptr && std::string(update) == "1") {
    std::error_code failed;
    // The result of this call is overwritten by copy_file, which fails itself if the directory is
    // still missing.
    std::filesystem::create_directories(std::filesystem::path(golden_path).parent_path(), failed);
    std::filesystem::copy_file(actual_path, golden_path,
                               std::filesystem::copy_options::overwrite_existing, failed);
    if (failed) {
      return ::testing::AssertionFailure()
             << "cannot rewrite " << golden_path << ": " << failed.message();
    }
    std::cout << "rewrote " << golden_path << "; look at it before committing it\n";
    return ::testing::AssertionSuccess();
  }

  std::string error;
  // The actual image is read first, so that the hint about writing a golden image appears only
  // when the golden one cannot be read.
  const RgbImage actual = ReadPng(actual_path, error);
  if (!error.empty()) return ::testing::AssertionFailure() << error;
  const RgbImage expected = ReadPng(golden_path, error);
  if (!error.empty()) {
    return ::testing::AssertionFailure()
           << error << " (MURVEX_UPDATE_GOLDEN=1 writes it from this run)";
  }
  // The loops below run over the actual image's size and index both images, so the sizes must
  // agree first.
  if (actual.width != expected.width || actual.height != expected.height) {
    return ::testing::AssertionFailure()
           << actual_path << " is " << actual.width << " x " << actual.height << ", " << golden_path
           << " is " << expected.width << " x " << expected.height;
  }
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      const Rgb a = actual.At(x, y);
      const Rgb e = expected.At(x, y);
      // Colours must match exactly; the first pixel that does not ends the comparison.
      if (a == e) continue;
      const std::string expected_copy = OutputName("golden");
      WritePng(expected_copy, expected);
      char colours[96];
      std::snprintf(colours, sizeof colours, "is %02X%02X%02X, expected %02X%02X%02X", a.r, a.g,
                    a.b, e.r, e.g, e.b);
      return ::testing::AssertionFailure()
             << "pixel (" << x << ", " << y << ") of " << actual_path << " " << colours
             << "; the golden image is saved beside it as " << expected_copy;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace murvex::testing
