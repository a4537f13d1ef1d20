// The life of a pixel view on a terminal: the screen taken and handed back, the picture drawn
// whole once and then only where it changed, a resize, and the grid while the terminal is too
// small for pixels.
#include "platform/views/terminal_pixels/pixel_picture_view.h"
#include "platform/screen/screen_changes.h"

#include <gtest/gtest.h>

#include "platform/terminal_codes/terminal_sequences.h"
#include "platform/views/kitty/kitty_view.h"
#include "platform/views/sixel/sixel_view.h"
#include "support/chart_frames.h"
#include "support/scripted_host.h"

namespace murvex::testing {
namespace {

// Counts overlapping matches too, as each search resumes one character after the last hit: "aa" in
// "aaa" gives 2. The sequences counted below begin with an escape character and cannot overlap
// themselves, so for them this is the plain number of occurrences.
size_t Count(const std::string& text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The view is built with the fixture, before SetUp fills in the host, so the sizes take effect
// only because they are read at Open or later. A test can therefore still change them before its
// own Open.
class PixelPictureViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.environment["TERM"] = "xterm-256color";
    // 1440 x 1000 pixels in cells of 9 x 20.
    host.terminal_columns = 160;
    host.terminal_rows = 50;
    host.terminal_width_px = 1440;
    host.terminal_height_px = 1000;
  }
  // Returns only what this one refresh wrote, since the output is cleared first. Each call also
  // moves `changes` on to `surface`: passing the same surface twice means "nothing changed" the
  // second time, which the tests use to isolate output caused by something else.
  std::string Refresh(const Surface& surface) {
    host.output.clear();
    std::string keys;
    view.Refresh(surface, changes.Take(surface), keys);
    EXPECT_EQ(keys, "");
    return host.output;
  }

  // Must stay declared above `view`, which takes it when constructed: members are built in this
  // order and destroyed in reverse.
  ScriptedHost host;
  KittyView view{host, murvex::PixelTerminal{}};
  const ChartFrames frames = ChartAndTick(false);
  // In the kitty graphics protocol a=T transmits an image and shows it at once. Deletes and the
  // later chunks of a split image do not begin this way, so counting this prefix counts images,
  // not escape sequences.
  const std::string kitty_start = "\x1b_Ga=T";
  ScreenChanges changes;  // as the event pump keeps it
};

TEST_F(PixelPictureViewTest, HandsTheTerminalBackEndingAHalfSentImageAndDeletingTheImages) {
  std::string why;
  ASSERT_TRUE(view.Open(why)) << why;
  EXPECT_NE(host.output.find(seq::kEnterAlternateScreen), std::string::npos);
  // The hand-back is complete as soon as Open returns, before any picture is drawn. This is a
  // reference, so after Close it would read as empty.
  const std::string& restore = host.terminal_restore;
  // The order matters: inside an unfinished escape string the terminal would swallow whatever
  // follows as data. The string terminator closes that string, m=0 closes a chunked transfer, and
  // only then can the deletes be understood.
  EXPECT_TRUE(
      restore.starts_with(std::string(seq::kStringTerminator) + seq::KittyCommand("q=2,m=0")))
      << "a cut-off image, or the chunk of one, ends first";
  EXPECT_NE(restore.find(seq::KittyDelete(KittyView::kPictureId)), std::string::npos);
  EXPECT_NE(restore.find(seq::KittyDelete(KittyView::kOverlayId)), std::string::npos);
  EXPECT_TRUE(
      restore.ends_with(std::string(seq::kLeaveAlternateScreen) + std::string(seq::kShowCursor)));
  Refresh(frames.first);
  // Drops the picture's bytes, so that the delete and the leave sequence found below can only come
  // from Close.
  host.output.clear();
  view.Close();
  EXPECT_NE(host.output.find(seq::KittyDelete(KittyView::kPictureId)), std::string::npos);
  EXPECT_NE(host.output.find(seq::kLeaveAlternateScreen), std::string::npos);
  EXPECT_EQ(host.terminal_restore, "");
}

TEST_F(PixelPictureViewTest, DrawsTheWholePictureOnceThenOnlyChanges) {
  std::string why;
  ASSERT_TRUE(view.Open(why));
  ASSERT_TRUE(view.Placement().has_value());
  EXPECT_EQ(view.Placement()->picture, (PixelSize{1306, 980}));
  const std::string first = Refresh(frames.first);
  // The picture is 1306 wide in 1440 pixels, leaving 67 at each side; 67 / 9 gives 7 whole cells,
  // hence column 8. Its 980 pixels fill 49 rows, hence row 1.
  EXPECT_TRUE(first.starts_with(seq::MoveCursor(view.Placement()->column, 1) + "\x1b_G"));
  EXPECT_EQ(Count(first, kitty_start), 1u);
  EXPECT_EQ(Refresh(frames.first), "") << "nothing changed, nothing sent";
  const std::string tick = Refresh(frames.ticked);
  EXPECT_EQ(Count(tick, kitty_start), 1u);
  // A changed part is sent as an image of its own here, so the count is 1 for both and only the
  // size tells a part from the whole.
  EXPECT_LT(tick.size(), first.size());
}

TEST_F(PixelPictureViewTest, AResizeRedrawsAndATerminalTooSmallGetsTheGrid) {
  std::string why;
  ASSERT_TRUE(view.Open(why));
  Refresh(frames.first);

  // Cells of 4 x 6 pixels: room for the grid, not for a picture that can be read.
  host.terminal_columns = 80;
  host.terminal_rows = 25;
  host.terminal_width_px = 320;
  host.terminal_height_px = 150;
  host.resized = true;
  // The same surface as before, so everything written here is due to the resize and not to a
  // change of the screen.
  const std::string small = Refresh(frames.first);
  EXPECT_FALSE(view.Placement().has_value());
  // Text written over a kitty image does not remove it, so the picture has to be deleted for the
  // grid to be seen.
  EXPECT_NE(small.find(seq::KittyDelete(KittyView::kPictureId)), std::string::npos);
  EXPECT_EQ(Count(small, kitty_start), 0u);
  EXPECT_NE(small.find("Current"), std::string::npos) << "the grid shows the chart's text";
  EXPECT_EQ(host.terminal_restore.find("\x1b_G"), std::string::npos)
      << "the grid's hand-back, not the images'";

  host.terminal_columns = 120;
  host.terminal_rows = 40;
  host.terminal_width_px = 1080;
  host.terminal_height_px = 800;
  host.resized = true;
  const std::string large = Refresh(frames.ticked);
  ASSERT_TRUE(view.Placement().has_value());
  // 39 of the 40 rows at 20 pixels give 780 of height, and 780 * 4 / 3 = 1040 fits in the 1080 of
  // width.
  EXPECT_EQ(view.Placement()->picture, (PixelSize{1040, 780}));
  EXPECT_EQ(Count(large, kitty_start), 1u) << "the whole picture again";
  EXPECT_TRUE(host.terminal_restore.starts_with(seq::kStringTerminator));
  view.Close();
}

// Without a cell size from the kernel or the replies there is nothing to place pixels by.
TEST_F(PixelPictureViewTest, WithoutACellSizeTheGrid) {
  host.terminal_width_px = 0;
  host.terminal_height_px = 0;
  std::string why;
  // A missing cell size is no failure to open: the view starts with the grid instead.
  ASSERT_TRUE(view.Open(why));
  EXPECT_FALSE(view.Placement().has_value());
  EXPECT_EQ(Count(Refresh(frames.first), kitty_start), 0u);
  view.Close();
}

TEST(SixelViewLife, DrawsWithinTheLimitAndEachTickAtItsCell) {
  ScreenChanges changes;
  ScriptedHost host;
  host.terminal_columns = 160;
  host.terminal_rows = 50;
  murvex::PixelTerminal terminal;
  // The cell size comes from the terminal's replies here; the test sets no pixel size on the host.
  terminal.cell_size = PixelSize{9, 20};
  terminal.sixel_limit = PixelSize{1000, 1000};
  SixelView view(host, terminal);
  std::string why;
  ASSERT_TRUE(view.Open(why));
  ASSERT_TRUE(view.Placement().has_value());
  // The terminal alone would allow 1306 x 980. The limit cuts the width to 1000, and 1000 * 3 / 4
  // = 750.
  EXPECT_EQ(view.Placement()->picture, (PixelSize{1000, 750}));
  const ChartFrames frames = ChartAndTick(true);
  std::string keys;
  host.output.clear();
  view.Refresh(frames.first, changes.Take(frames.first), keys);
  // ESC P opens a device control string, and each sixel image is one such string, so this counts
  // images.
  EXPECT_EQ(Count(host.output, "\x1bP"), 1u);
  EXPECT_NE(host.output.find("\"1;1;1000;750"), std::string::npos) << "the raster attributes";
  host.output.clear();
  view.Refresh(frames.ticked, changes.Take(frames.ticked), keys);
  EXPECT_EQ(Count(host.output, "\x1bP"), 1u);
  view.Close();
  EXPECT_TRUE(host.output.ends_with(std::string(seq::kLeaveAlternateScreen) +
                                    std::string(seq::kShowCursor)));
}

bool Holds(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// tmux wipes a sixel image as it redraws a pane that has the focus back: through it the picture
// goes again once that redraw is done, and the focus reports asked for are ended on the way out.
// Elsewhere the focus is never asked about, and a report changes nothing.
class PixelFocus : public ::testing::TestWithParam<bool> {};

TEST_P(PixelFocus, TheFocusBackSendsTheWholePictureOnlyThroughTmux) {
  ScreenChanges changes;
  const bool through_tmux = GetParam();
  ScriptedHost host;
  host.terminal_columns = 160;
  host.terminal_rows = 50;
  murvex::PixelTerminal terminal;
  terminal.cell_size = PixelSize{9, 20};
  terminal.sixel_limit = PixelSize{1000, 1000};
  terminal.multiplexer = through_tmux ? &host.MultiplexerInBetween() : nullptr;
  SixelView view(host, terminal);
  const ChartFrames frames = ChartAndTick(true);
  const std::string whole = "\"1;1;1000;750";
  std::string why;
  ASSERT_TRUE(view.Open(why));
  EXPECT_EQ(Holds(host.output, seq::kEnableFocusEvents), through_tmux);
  EXPECT_EQ(Holds(host.terminal_restore, seq::kDisableFocusEvents), through_tmux);
  EXPECT_TRUE(host.terminal_restore.ends_with(std::string(seq::kLeaveAlternateScreen) +
                                              std::string(seq::kShowCursor)));
  std::string keys;
  view.Refresh(frames.first, changes.Take(frames.first), keys);
  ASSERT_TRUE(Holds(host.output, whole));

  host.output.clear();
  view.FocusChanged(/*regained=*/true);
  // Through tmux, once tmux's own redraw of the pane is done.
  view.Refresh(frames.first, changes.Take(frames.first), keys);
  EXPECT_TRUE(host.output.empty());
  host.monotonic_ms += 50;
  view.Refresh(frames.first, changes.Take(frames.first), keys);
  EXPECT_EQ(Holds(host.output, whole), through_tmux);
  EXPECT_EQ(host.output.empty(), !through_tmux);
  host.output.clear();
  view.Refresh(frames.ticked, changes.Take(frames.ticked), keys);
  EXPECT_FALSE(Holds(host.output, whole)) << "once, then only the changes";
  EXPECT_FALSE(host.output.empty());

  host.output.clear();
  view.Close();
  EXPECT_EQ(Holds(host.output, seq::kDisableFocusEvents), through_tmux);
  EXPECT_EQ(keys, "");
}

INSTANTIATE_TEST_SUITE_P(Terminals, PixelFocus, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ThroughTmux" : "Direct"; });

// The grid, shown while the terminal is too small, has a hand-back of its own that knows nothing
// of focus reports: they end as it takes over and start again with the pixels.
TEST(PixelFocusThroughTmux, TheGridEndsFocusReportsAndThePixelsAskAgain) {
  ScreenChanges changes;
  ScriptedHost host;
  host.terminal_columns = 160;
  host.terminal_rows = 50;
  murvex::PixelTerminal terminal;
  terminal.cell_size = PixelSize{9, 20};
  terminal.sixel_limit = PixelSize{1000, 1000};
  terminal.multiplexer = &host.MultiplexerInBetween();
  SixelView view(host, terminal);
  const ChartFrames frames = ChartAndTick(true);
  std::string why;
  std::string keys;
  ASSERT_TRUE(view.Open(why));
  view.Refresh(frames.first, changes.Take(frames.first), keys);

  host.output.clear();
  host.terminal_columns = 40;
  host.terminal_rows = 12;
  host.resized = true;
  view.Refresh(frames.first, changes.Take(frames.first), keys);
  ASSERT_FALSE(view.Placement().has_value());
  EXPECT_TRUE(Holds(host.output, seq::kDisableFocusEvents));
  EXPECT_FALSE(Holds(host.terminal_restore, "\x1b[?1004"));

  host.output.clear();
  host.terminal_columns = 160;
  host.terminal_rows = 50;
  host.resized = true;
  view.Refresh(frames.first, changes.Take(frames.first), keys);
  ASSERT_TRUE(view.Placement().has_value());
  EXPECT_TRUE(Holds(host.output, seq::kEnableFocusEvents));
  EXPECT_TRUE(Holds(host.terminal_restore, seq::kDisableFocusEvents));
  view.Close();
}

}  // namespace
}  // namespace murvex::testing
