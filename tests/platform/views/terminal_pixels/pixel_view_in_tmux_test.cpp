// A pixel view in a tmux pane, against a table of what tmux answers as the run goes on: where the
// pane stands in the outer terminal, whether it is shown, whether passthrough is on. Each image
// carries its own cursor position, in the outer terminal's cells; a hidden pane gets nothing, a
// pane shown again the whole picture once tmux's own redraw is done; tmux is asked on events
// only, never on a tick, and the view wakes for no timer but the redraws due.
#include <gtest/gtest.h>

#include "platform/multiplexer/tmux_multiplexer.h"
#include "platform/screen/screen_changes.h"
#include "platform/terminal_codes/terminal_sequences.h"
#include "platform/views/kitty/kitty_view.h"
#include "platform/views/sixel/sixel_view.h"
#include "support/chart_frames.h"
#include "support/scripted_host.h"

namespace murvex::testing {
namespace {

// What reaches the terminal after a step.
enum class Drawn { Nothing, Whole, Part };

struct Step {
  const char* what = "";
  // What tmux answers from this step on; empty: tmux does not answer.
  std::string tmux_answer = {};
  // The event: a resize of the pane (to these cells), a focus report, tmux's notices.
  int resized_columns = 0;
  bool focus_lost = false;
  bool focus_regained = false;
  std::string notices = {};
  // The screen changed by a tick of the clock since the step before.
  bool tick = false;
  // What is expected: how often tmux was asked in this step, what was drawn, and where the image
  // begins: 1-based cell of the outer terminal.
  int questions = 0;
  uint64_t later_ms = 0;  // how far the clock moved on before the step
  Drawn drawn = Drawn::Nothing;
  int outer_column = 0;
  int outer_row = 0;
  // The most the view may then be left untended, in ms; -1: as long as nothing arrives.
  int wakes_in_ms = -1;
};

// The pane of 100 x 40 cells at (left, top), shown, passthrough on, unless told.
std::string Answer(int left, int top, int columns = 100, int rows = 40, int window_active = 1,
                   int zoomed = 0, int pane_active = 1, int in_mode = 0, int passthrough = 1) {
  return std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(columns) + " " +
         std::to_string(rows) + " " + std::to_string(window_active) + " " + std::to_string(zoomed) +
         " " + std::to_string(pane_active) + " " + std::to_string(in_mode) + " " +
         std::to_string(passthrough) + " on bottom $3\n";
}

// The picture in 100 x 40 cells of 9 x 20 is 900 x 675, at cell (1, 3) of the pane; in 120 x 50,
// 1080 x 810 at (1, 5). After an event tmux redraws the pane itself: nothing is drawn until that
// is done, the whole picture then and once more later; in between the view sleeps for no longer
// than till the next of them, and otherwise as long as nothing arrives.
const Step kSteps[] = {
    {.what = "the first picture",
     .tmux_answer = Answer(20, 3),
     .drawn = Drawn::Whole,
     .outer_column = 21,
     .outer_row = 6,
     .wakes_in_ms = 500},
    // tmux may have dropped it in a redraw of its own: once more a while later.
    {.what = "the first tick",
     .tmux_answer = Answer(20, 3),
     .tick = true,
     .later_ms = 500,
     .drawn = Drawn::Whole,
     .outer_column = 21,
     .outer_row = 6},
    {.what = "a tick", .tmux_answer = Answer(20, 3), .tick = true, .drawn = Drawn::Part},
    {.what = "another pane chosen",
     .tmux_answer = Answer(20, 3, 100, 40, 1, 0, 0),
     .notices = "%window-pane-changed @0 %4\n",
     .tick = true,
     .questions = 1,
     .wakes_in_ms = 50},
    {.what = "a tick before tmux's redraw is done",
     .tmux_answer = Answer(20, 3, 100, 40, 1, 0, 0),
     .tick = true,
     .later_ms = 30,
     .wakes_in_ms = 20},
    {.what = "tmux's redraw done",
     .tmux_answer = Answer(20, 3, 100, 40, 1, 0, 0),
     .later_ms = 20,
     .drawn = Drawn::Whole,
     .outer_column = 21,
     .outer_row = 6,
     .wakes_in_ms = 450},
    {.what = "once more, for a redraw that waited",
     .tmux_answer = Answer(20, 3),
     .later_ms = 450,
     .drawn = Drawn::Whole,
     .outer_column = 21,
     .outer_row = 6},
    {.what = "a steady screen", .tmux_answer = Answer(20, 3), .later_ms = 1000},
    {.what = "the attach answer only",
     .tmux_answer = Answer(20, 3),
     .notices = "%begin 1 2 0\n%end 1 2 0\n"},
    {.what = "another window shown",
     .tmux_answer = Answer(20, 3, 100, 40, 0),
     .notices = "%session-window-changed $3 @1\n",
     .questions = 1,
     .wakes_in_ms = 50},
    // The times due pass while hidden, and are not waited for again.
    {.what = "a tick while hidden",
     .tmux_answer = Answer(20, 3, 100, 40, 0),
     .tick = true,
     .later_ms = 1000},
    {.what = "the window back",
     .tmux_answer = Answer(20, 3),
     .notices = "%session-window-changed $3 @0\n",
     .questions = 1,
     .wakes_in_ms = 50},
    {.what = "drawn after tmux's redraw",
     .tmux_answer = Answer(20, 3),
     .later_ms = 50,
     .drawn = Drawn::Whole,
     .outer_column = 21,
     .outer_row = 6,
     .wakes_in_ms = 450},
    {.what = "a neighbour zoomed",
     .tmux_answer = Answer(20, 3, 100, 40, 1, 1, 0),
     .focus_lost = true,
     .questions = 1,
     .later_ms = 1000},
    {.what = "the zoom ended, the pane moved",
     .tmux_answer = Answer(0, 0),
     .focus_regained = true,
     .questions = 1,
     .wakes_in_ms = 50},
    {.what = "drawn where it moved",
     .tmux_answer = Answer(0, 0),
     .later_ms = 50,
     .drawn = Drawn::Whole,
     .outer_column = 1,
     .outer_row = 3,
     .wakes_in_ms = 450},
    {.what = "copy mode",
     .tmux_answer = Answer(0, 0, 100, 40, 1, 0, 1, 1),
     .notices = "%pane-mode-changed %2\n",
     .tick = true,
     .questions = 1,
     .later_ms = 1000,
     .wakes_in_ms = 50},
    {.what = "copy mode ended",
     .tmux_answer = Answer(0, 0),
     .notices = "%pane-mode-changed %2\n",
     .questions = 1,
     .wakes_in_ms = 50},
    {.what = "drawn after copy mode",
     .tmux_answer = Answer(0, 0),
     .later_ms = 1000,
     .drawn = Drawn::Whole,
     .outer_column = 1,
     .outer_row = 3},
    {.what = "passthrough turned off",
     .tmux_answer = Answer(0, 0, 100, 40, 1, 0, 1, 0, 0),
     .focus_lost = true,
     .tick = true,
     .questions = 1,
     .later_ms = 1000},
    {.what = "passthrough on again",
     .tmux_answer = Answer(0, 0),
     .focus_regained = true,
     .questions = 1,
     .later_ms = 1000,
     .wakes_in_ms = 50},
    {.what = "drawn with passthrough",
     .tmux_answer = Answer(0, 0),
     .later_ms = 1000,
     .drawn = Drawn::Whole,
     .outer_column = 1,
     .outer_row = 3},
    // tmux resizes the pane a while after it tells of the layout: the picture waits for that.
    {.what = "a new layout told before the resize",
     .tmux_answer = Answer(5, 2, 120, 50),
     .notices = "%layout-change @0 ae5d,120x50,5,2,2 ae5d,120x50,5,2,2 *\n",
     .questions = 1,
     .later_ms = 1000,
     .wakes_in_ms = 50},
    {.what = "nothing drawn at the old size",
     .tmux_answer = Answer(5, 2, 120, 50),
     .later_ms = 50,
     .wakes_in_ms = 450},
    {.what = "nor later, while the resize is still to come",
     .tmux_answer = Answer(5, 2, 120, 50),
     .tick = true,
     .later_ms = 450},
    {.what = "the pane grew and moved",
     .tmux_answer = Answer(5, 2, 120, 50),
     .resized_columns = 120,
     .questions = 1,
     .later_ms = 100,
     .wakes_in_ms = 50},
    {.what = "drawn at its new place",
     .tmux_answer = Answer(5, 2, 120, 50),
     .later_ms = 1000,
     .drawn = Drawn::Whole,
     .outer_column = 6,
     .outer_row = 7},
    // What tmux told last holds while it does not answer.
    {.what = "tmux silent",
     .tmux_answer = "",
     .focus_regained = true,
     .questions = 1,
     .later_ms = 1000,
     .wakes_in_ms = 50},
    {.what = "drawn where tmux told last",
     .tmux_answer = Answer(5, 2, 120, 50),
     .later_ms = 50,
     .drawn = Drawn::Whole,
     .outer_column = 6,
     .outer_row = 7,
     .wakes_in_ms = 450},
    {.what = "a tick after",
     .tmux_answer = Answer(5, 2, 120, 50),
     .tick = true,
     .later_ms = 100,
     .drawn = Drawn::Part,
     .wakes_in_ms = 350},
};

// Where the first image in `output` puts the cursor, as the passthrough carries it.
std::pair<int, int> FirstPosition(const std::string& output) {
  const std::string start = "\x1bPtmux;\x1b\x1b[";
  if (!output.starts_with(start)) return {0, 0};
  int row = 0;
  int column = 0;
  if (std::sscanf(output.c_str() + start.size(), "%d;%dH", &row, &column) != 2) return {0, 0};
  return {column, row};
}

template <typename View>
class PixelViewInTmux : public ::testing::Test {};

using Views = ::testing::Types<SixelView, KittyView>;
TYPED_TEST_SUITE(PixelViewInTmux, Views);

TYPED_TEST(PixelViewInTmux, FollowsWhatTmuxTellsOnEventsOnly) {
  ScriptedHost host;
  host.terminal_columns = 100;
  host.terminal_rows = 40;
  host.terminal_width_px = 900;
  host.terminal_height_px = 800;
  host.environment["TMUX"] = "/tmp/tmux-1000/default,99,3";
  host.environment["TMUX_PANE"] = "%2";
  murvex::PixelTerminal terminal;
  terminal.cell_size = PixelSize{9, 20};
  terminal.multiplexer = &host.MultiplexerInBetween();
  terminal.frame_edits = true;
  const std::optional<TmuxPane> first_pane = ParseTmuxPane(kSteps[0].tmux_answer);
  ASSERT_TRUE(first_pane.has_value());
  terminal.pane = PaneOf(*first_pane);
  if (std::is_same_v<TypeParam, SixelView>) terminal.sixel_limit = PixelSize{2000, 2000};
  TypeParam view(host, terminal);
  const ChartFrames frames = ChartAndTick(false);
  const Surface* screens[2] = {&frames.first, &frames.ticked};
  ScreenChanges changes;  // as the event pump keeps it
  int shown = 0;
  std::string why;
  ASSERT_TRUE(view.Open(why)) << why;

  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    host.tmux_answers.clear();
    if (!step.tmux_answer.empty()) host.tmux_answers["display-message"] = step.tmux_answer;
    if (step.resized_columns > 0) {
      host.terminal_columns = step.resized_columns;
      host.terminal_rows = 50;
      host.terminal_width_px = step.resized_columns * 9;
      host.terminal_height_px = 50 * 20;
      host.resized = true;
    }
    if (step.tick) shown = 1 - shown;
    host.monotonic_ms += step.later_ms;
    const size_t asked = host.tmux_commands.size();
    host.output.clear();
    if (step.focus_lost) view.FocusChanged(/*regained=*/false);
    if (step.focus_regained) view.FocusChanged(/*regained=*/true);
    if (TmuxNoticesTellOfAChange(step.notices)) view.PaneMayHaveChanged();
    std::string keys;
    view.Refresh(*screens[shown], changes.Take(*screens[shown]), keys);
    EXPECT_EQ(host.tmux_commands.size() - asked, static_cast<size_t>(step.questions));
    EXPECT_EQ(view.WakeupSource().max_wait_ms, step.wakes_in_ms);
    // Outside a resize, the view writes only images, each through the passthrough.
    if (step.resized_columns == 0) {
      EXPECT_TRUE(host.output.empty() || host.output.starts_with("\x1bPtmux;"));
    }
    const size_t whole_at = host.output.rfind("\x1bPtmux;\x1b\x1b[");
    switch (step.drawn) {
      case Drawn::Nothing:
        // No image; kitty's are taken off as the pane is resized.
        EXPECT_EQ(whole_at, std::string::npos) << host.output.size();
        break;
      case Drawn::Whole: {
        ASSERT_NE(whole_at, std::string::npos);
        const std::string image = host.output.substr(whole_at);
        EXPECT_EQ(FirstPosition(image), std::make_pair(step.outer_column, step.outer_row));
        EXPECT_GT(image.size(), 5000u) << "the whole picture";
        break;
      }
      case Drawn::Part:
        EXPECT_FALSE(host.output.empty());
        EXPECT_LT(host.output.size(), 5000u) << "only the clock's change";
        break;
    }
  }
  view.Close();
}

// Where tmux could not be asked (TMUX unset, as over ssh from a pane), the images go through
// tmux as before, the cursor moved outside them.
TEST(PixelViewInTmuxUnasked, MovesTheCursorOutside) {
  ScriptedHost host;
  host.terminal_columns = 100;
  host.terminal_rows = 40;
  murvex::PixelTerminal terminal;
  terminal.cell_size = PixelSize{9, 20};
  terminal.sixel_limit = PixelSize{2000, 2000};
  terminal.multiplexer = &host.MultiplexerInBetween();
  SixelView view(host, terminal);
  std::string why;
  ASSERT_TRUE(view.Open(why));
  host.output.clear();
  std::string keys;
  const ChartFrames frames = ChartAndTick(false);
  ScreenChanges changes;
  view.Refresh(frames.first, changes.Take(frames.first), keys);
  ASSERT_TRUE(view.Placement().has_value());
  EXPECT_TRUE(host.output.starts_with(
      seq::MoveCursor(view.Placement()->column, view.Placement()->row) + "\x1bPtmux;"));
  view.FocusChanged(/*regained=*/false);
  view.FocusChanged(/*regained=*/true);
  EXPECT_TRUE(host.tmux_commands.empty());
  view.Close();
}

// A pane too small for pixels shows the grid: kitty's picture is taken off as the grid takes over,
// and again once tmux's own redraw is done, which may have dropped the first.
TEST(PixelViewInTmuxGrid, KittysPictureIsTakenOffAgainAfterTmuxsRedraw) {
  ScriptedHost host;
  host.terminal_columns = 100;
  host.terminal_rows = 40;
  murvex::PixelTerminal terminal;
  terminal.cell_size = PixelSize{9, 20};
  terminal.multiplexer = &host.MultiplexerInBetween();
  KittyView view(host, terminal);
  const ChartFrames frames = ChartAndTick(false);
  ScreenChanges changes;
  std::string why;
  std::string keys;
  ASSERT_TRUE(view.Open(why));
  view.Refresh(frames.first, changes.Take(frames.first), keys);
  ASSERT_TRUE(view.Placement().has_value());

  const std::string erase = TmuxPassthrough(seq::KittyDelete(1));
  host.output.clear();
  host.terminal_columns = 30;
  host.terminal_rows = 10;
  host.resized = true;
  view.Refresh(frames.first, changes.Take(frames.first), keys);
  ASSERT_FALSE(view.Placement().has_value());
  EXPECT_NE(host.output.find(erase), std::string::npos) << "as the grid takes over";
  host.output.clear();
  host.monotonic_ms += 50;
  view.Refresh(frames.first, changes.Take(frames.first), keys);
  EXPECT_NE(host.output.find(erase), std::string::npos) << "once tmux's redraw is done";
  view.Close();
}

// xterm takes a sixel picture off only the cells that are erased, and tmux's own clear of the
// pane at times erases none: the pane's cells are erased before the picture is placed anew and as
// the chart ends, and not before a redraw in the same place, which would flash.
TEST(PixelViewInTmuxErase, ThePanesCellsGoBeforeAPictureAnewAndAtTheEndOnly) {
  ScriptedHost host;
  host.terminal_columns = 100;
  host.terminal_rows = 40;
  host.terminal_width_px = 900;
  host.terminal_height_px = 800;
  host.environment["TMUX"] = "/tmp/tmux-1000/default,99,3";
  host.environment["TMUX_PANE"] = "%2";
  host.tmux_answers["display-message"] = Answer(0, 0);
  murvex::PixelTerminal terminal;
  terminal.cell_size = PixelSize{9, 20};
  terminal.sixel_limit = PixelSize{2000, 2000};
  terminal.multiplexer = &host.MultiplexerInBetween();
  const std::optional<TmuxPane> pane = ParseTmuxPane(Answer(0, 0));
  ASSERT_TRUE(pane.has_value());
  terminal.pane = PaneOf(*pane);
  SixelView view(host, terminal);
  const ChartFrames frames = ChartAndTick(false);
  ScreenChanges changes;
  std::string why;
  std::string keys;
  ASSERT_TRUE(view.Open(why));
  // One erase of the pane's 100 columns for each of its 40 rows, as the passthrough carries it.
  const auto erased_rows = [&host] {
    int rows = 0;
    for (size_t at = host.output.find("\x1b\x1b[100X"); at != std::string::npos;
         at = host.output.find("\x1b\x1b[100X", at + 1)) {
      ++rows;
    }
    return rows;
  };
  // What the view sends until the whole picture went, at most 2 s on.
  const auto until_drawn = [&] {
    host.output.clear();
    for (int step = 0; step < 20; ++step) {
      view.Refresh(frames.first, changes.Take(frames.first), keys);
      if (host.output.find("\x1b\x1bP") != std::string::npos) return true;
      host.monotonic_ms += 100;
    }
    return false;
  };

  ASSERT_TRUE(until_drawn());
  EXPECT_EQ(erased_rows(), 40) << "before the first picture";
  EXPECT_LT(host.output.find("[100X"), host.output.find("\x1b\x1bP"));

  view.PaneMayHaveChanged();
  ASSERT_TRUE(until_drawn());
  EXPECT_EQ(erased_rows(), 0) << "before a redraw in the same place";

  host.output.clear();
  view.Close();
  EXPECT_EQ(erased_rows(), 40) << "as the chart ends";
}

}  // namespace
}  // namespace murvex::testing
