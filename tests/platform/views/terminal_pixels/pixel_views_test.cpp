// The terminal views that show pixels, read back by an independent decoder: what the terminal
// shows after the first picture, and after one tick of the clock, is the chart scaled by nearest
// neighbour, at every size, cell size and scheme.
#include <gtest/gtest.h>

#include <memory>

#include "platform/screen/screen_changes.h"
#include "platform/screen/shown_colors.h"
#include "platform/terminal_codes/terminal_sequences.h"
#include "platform/views/kitty/kitty_view.h"
#include "platform/views/sixel/sixel_view.h"
#include "platform/views/terminal_pixels/picture_geometry.h"
#include "support/chart_frames.h"
#include "support/pixel_terminal.h"
#include "support/scripted_host.h"
#include "support/surface_picture.h"

namespace murvex::testing {
namespace {

// No palette colour: what the picture does not cover.
constexpr Rgb kBackground{0x20, 0x40, 0x60};

enum class Kind { KittyFrameEdits, KittySecondImage, Sixel };
// Sixel colours are in percent: one step (255 / 100, rounded up) per channel is the protocol's
// limit.
constexpr int kSixelTolerance = 3;

struct ViewCase {
  Kind kind;
  PixelSize picture;
  PixelSize cell;
  bool monochrome;
  Tick tick;
};

std::string Name(const ViewCase& c) {
  const char* kinds[] = {"KittyFrameEdits", "KittySecondImage", "Sixel"};
  return std::string(kinds[static_cast<int>(c.kind)]) + "_" + std::to_string(c.picture.width) +
         "x" + std::to_string(c.picture.height) + "_cell" + std::to_string(c.cell.width) + "x" +
         std::to_string(c.cell.height) + (c.monochrome ? "_mono" : "_standard") +
         (c.tick == Tick::UnitsDigit ? "" : "_minute");
}

void PrintTo(const ViewCase& c, std::ostream* out) { *out << Name(c); }

const ChartFrames& Frames(bool monochrome, Tick tick) {
  static std::map<std::pair<bool, Tick>, ChartFrames> made;
  auto key = std::pair{monochrome, tick};
  if (!made.count(key)) made[key] = ChartAndTick(monochrome, tick);
  return made[key];
}

// Every pixel of the picture at (left, top) shows the screen pixel that nearest-neighbour scaling
// puts there: (x * 640 / width, y * 350 / height). `tolerance` is per channel.
::testing::AssertionResult ShowsScaled(const RgbImage& shown, int left, int top,
                                       const PixelSize& size, const Surface& surface, int tolerance,
                                       const std::string& name) {
  if (left + size.width > shown.width || top + size.height > shown.height) {
    return ::testing::AssertionFailure() << "the terminal is too small for the picture";
  }
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      const Rgb want = ShownRgb(surface, surface.At(x * 640 / size.width, y * 350 / size.height));
      const Rgb got = shown.At(left + x, top + y);
      const int off =
          std::max({std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)});
      if (off > tolerance) {
        WritePng(name + ".png", shown);
        return ::testing::AssertionFailure()
               << "picture pixel (" << x << ", " << y << ") shows " << int{got.r} << ","
               << int{got.g} << "," << int{got.b} << " for " << int{want.r} << "," << int{want.g}
               << "," << int{want.b} << "; the terminal is saved as " << name << ".png";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

class PixelViewCases : public ::testing::TestWithParam<ViewCase> {};

TEST_P(PixelViewCases, TheTerminalShowsTheChartScaledThenTheTick) {
  const ViewCase& c = GetParam();
  const ChartFrames& frames = Frames(c.monochrome, c.tick);
  // Not at the terminal's corner, so that a misplaced image shows.
  const PicturePlacement placement{.cell = c.cell, .column = 3, .row = 2, .picture = c.picture};
  const int columns = c.picture.width / c.cell.width + 5;
  const int rows = c.picture.height / c.cell.height + 4;
  ScriptedHost host;
  PixelTerminal terminal(columns, rows, c.cell, kBackground);
  murvex::PixelTerminal told;
  told.frame_edits = c.kind == Kind::KittyFrameEdits;
  std::unique_ptr<PixelPictureView> view;
  if (c.kind == Kind::Sixel) {
    view = std::make_unique<SixelView>(host, told);
  } else {
    view = std::make_unique<KittyView>(host, told);
  }
  const int tolerance = c.kind == Kind::Sixel ? kSixelTolerance : 0;
  const int left = (placement.column - 1) * c.cell.width;
  const int top = (placement.row - 1) * c.cell.height;

  ScreenChanges changes;
  changes.Take(frames.first);
  std::string error;
  const std::string first =
      seq::MoveCursor(placement.column, placement.row) + view->DrawWhole(frames.first, placement);
  ASSERT_TRUE(terminal.Feed(first, error)) << error;
  EXPECT_TRUE(ShowsScaled(terminal.Shown(), left, top, c.picture, frames.first, tolerance,
                          Name(c) + "_first"));

  const PixelRect changed = changes.Take(frames.ticked).Bounds();
  ASSERT_FALSE(changed.Empty());
  const std::string tick = view->DrawPart(frames.ticked, placement, changed);
  ASSERT_TRUE(terminal.Feed(tick, error)) << error;
  EXPECT_TRUE(ShowsScaled(terminal.Shown(), left, top, c.picture, frames.ticked, tolerance,
                          Name(c) + "_tick"));
  EXPECT_LE(terminal.KittyImages(), 2u);
}

std::vector<ViewCase> AllCases() {
  std::vector<ViewCase> cases;
  for (Kind kind : {Kind::KittyFrameEdits, Kind::KittySecondImage, Kind::Sixel}) {
    for (PixelSize picture :
         {PixelSize{640, 350}, PixelSize{1280, 700}, PixelSize{1280, 960}, PixelSize{1022, 767}}) {
      for (PixelSize cell : {PixelSize{6, 13}, PixelSize{8, 18}, PixelSize{9, 20}}) {
        for (bool monochrome : {false, true}) {
          cases.push_back({kind, picture, cell, monochrome, Tick::UnitsDigit});
        }
      }
    }
    // The widest change of the clock's line.
    cases.push_back({kind, {1280, 960}, {9, 20}, false, Tick::MinuteChange});
    cases.push_back({kind, {1022, 767}, {6, 13}, true, Tick::MinuteChange});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Views, PixelViewCases, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return Name(info.param); });

// Without frame edits, each tick lays an image of its own change over the picture: a tick after
// a large change sends only the tick's few bytes, the screen shown is the latest, and the images
// that newer ones cover are taken off, so that however long the clock runs they stay few.
TEST(KittySecondImage, EachTickSendsItsOwnChangeAndTheImagesStayFew) {
  const ChartFrames& units = Frames(false, Tick::UnitsDigit);
  const ChartFrames& minute = Frames(false, Tick::MinuteChange);
  const PicturePlacement placement{.cell = {8, 18}, .column = 1, .row = 1, .picture = {800, 600}};
  ScriptedHost host;
  KittyView kitty(host, murvex::PixelTerminal{});
  PixelTerminal terminal(110, 40, placement.cell, kBackground);
  ScreenChanges changes;
  std::string error;
  changes.Take(units.first);
  ASSERT_TRUE(terminal.Feed(kitty.DrawWhole(units.first, placement), error)) << error;
  // The figures changed: most of the screen at once.
  const std::string large = kitty.DrawPart(minute.first, placement, PixelRect{0, 40, 640, 300});
  changes.Take(minute.first);
  ASSERT_TRUE(terminal.Feed(large, error)) << error;
  const std::string tick =
      kitty.DrawPart(minute.ticked, placement, changes.Take(minute.ticked).Bounds());
  ASSERT_TRUE(terminal.Feed(tick, error)) << error;
  EXPECT_TRUE(ShowsScaled(terminal.Shown(), 0, 0, placement.picture, minute.ticked, 0, "tick"));
  EXPECT_LT(tick.size(), 1000u) << "the tick after a change of " << large.size() << " bytes";
  for (int round = 0; round < 20; ++round) {
    for (const Surface* next : {&units.ticked, &minute.first, &minute.ticked, &units.first}) {
      ASSERT_TRUE(
          terminal.Feed(kitty.DrawPart(*next, placement, changes.Take(*next).Bounds()), error))
          << error;
      EXPECT_LE(terminal.KittyImages(), 1u + KittyView::kMostOverlays);
      ASSERT_TRUE(ShowsScaled(terminal.Shown(), 0, 0, placement.picture, *next, 0, "many_ticks"));
    }
  }
}

// An edit larger than one chunk (here the whole screen, as a change of the figures under --watch
// can be): each of its chunks carries the edit's keys, and the picture shows the edit in place.
TEST(KittyFrameEdits, AnEditOfSeveralChunksShowsWhereItWasDrawn) {
  const ChartFrames& units = Frames(false, Tick::UnitsDigit);
  const ChartFrames& minute = Frames(false, Tick::MinuteChange);
  const PicturePlacement placement{.cell = {8, 18}, .column = 2, .row = 2, .picture = {1280, 960}};
  ScriptedHost host;
  murvex::PixelTerminal told;
  told.frame_edits = true;
  KittyView kitty(host, told);
  PixelTerminal terminal(170, 60, placement.cell, kBackground);
  std::string error;
  ASSERT_TRUE(terminal.Feed(seq::MoveCursor(2, 2) + kitty.DrawWhole(units.first, placement), error))
      << error;
  // The lower part of the screen, from the chart's bars down: the clock moved on a minute.
  const std::string edit = kitty.DrawPart(minute.ticked, placement, PixelRect{0, 40, 640, 300});
  ASSERT_NE(edit.find("m=1"), std::string::npos) << "an edit of one chunk shows nothing here";
  ASSERT_TRUE(terminal.Feed(edit, error)) << error;
  EXPECT_TRUE(
      ShowsScaled(terminal.Shown(), 8, 18, placement.picture, minute.ticked, 0, "edit_chunks"));
}

}  // namespace
}  // namespace murvex::testing
