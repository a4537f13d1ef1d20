#include "platform/graph/graph_fixture.h"

#include <algorithm>
#include <sstream>

#include "platform/graph.h"

namespace murvex::testing {

void GraphTest::SetUp() {
  saved_ = CurrentRuntime();
  CurrentRuntime() = Runtime{.host = &host, .view = &view, .snapshot_path = {}};
  FreshScreen();
  ASSERT_TRUE(GraphicsScreenOpen());
}

void GraphTest::FreshScreen() {
  ResetGraphics();
  int16_t driver = EGA;
  int16_t mode = EGAHi;
  InitGraph(driver, mode, "");
}

void GraphTest::TearDown() {
  ResetGraphics();
  CurrentRuntime() = saved_;
}

uint8_t PictureColor(char c) {
  if (c == '.') return 0;
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  return static_cast<uint8_t>(c - 'A' + 10);
}

namespace {

char PictureChar(uint8_t color) { return color == 0 ? '.' : "0123456789ABCDEF"[color & 15]; }

}  // namespace

std::string Region(int left, int top, int width, int height) {
  std::string text;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) text += PictureChar(CurrentSurface().At(x, y));
    text += '\n';
  }
  return text;
}

::testing::AssertionResult RegionIs(int left, int top, const std::vector<std::string>& rows) {
  const int height = static_cast<int>(rows.size());
  const int width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  std::string expected;
  for (const std::string& row : rows) expected += row + '\n';
  for (int dy = 0; dy < height; ++dy) {
    for (int dx = 0; dx < width; ++dx) {
      const uint8_t want = PictureColor(rows[static_cast<size_t>(dy)][static_cast<size_t>(dx)]);
      const uint8_t got = CurrentSurface().At(left + dx, top + dy);
      if (got != want) {
        return ::testing::AssertionFailure()
               << "first bad pixel (" << left + dx << ", " << top + dy << "): colour " << int{got}
               << ", expected " << int{want} << "\nexpected:\n"
               << expected << "actual:\n"
               << Region(left, top, width, height);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

int CountColor(uint8_t color) {
  const auto& pixels = CurrentSurface().pixels;
  return static_cast<int>(std::count(pixels.begin(), pixels.end(), color));
}

}  // namespace murvex::testing
