// The terminal view in a tmux pane as terminals detach from the session and attach to it, against
// a table of what tmux tells (its notices, the session's clients) and what the attached terminal
// answers: no terminal attached, nothing is drawn; one that attaches is asked again, and the chart
// is drawn whole of the kind it can show, whatever the first one could; tmux is asked which
// clients are left only when one came or went.
#include <gtest/gtest.h>

#include "platform/multiplexer/tmux_multiplexer.h"
#include "platform/screen/screen_changes.h"
#include "platform/terminal/terminal_probe.h"
#include "platform/terminal_codes/terminal_sequences.h"
#include "platform/view_choice/terminal_view.h"
#include "support/chart_frames.h"
#include "support/scripted_host.h"

namespace murvex::testing {
namespace {

// The terminal outside tmux, as it answers what is asked through tmux's passthrough.
enum class Outer { Xterm, Kitty, Plain, Silent };

const std::string kTmuxDa1 = "\x1b[?1;2c";
const std::string kTmuxVersion = "\x1bP>|tmux 3.3a\x1b\\";
const std::string kCells = "\x1b[6;20;9t";  // cells of 9 x 20 pixels

// tmux answers the plain DA1 after the passthrough itself, first.
std::string OuterReply(Outer outer) {
  switch (outer) {
    case Outer::Xterm:
      return kTmuxDa1 + "\x1bP>|XTerm(379)\x1b\\\x1b[?2;0;2000;2000S" + kCells + "\x1b[?63;1;2;4c";
    case Outer::Kitty:
      return kTmuxDa1 + "\x1b_Gi=31;OK\x1b\\\x1bP>|kitty(0.26.5)\x1b\\" + kCells + "\x1b[?62;c";
    case Outer::Plain:
      return kTmuxDa1 + kCells + "\x1b[?62;c";
    case Outer::Silent:
      return kTmuxDa1;
  }
  return {};
}

// What the terminal shows after a step, from the bytes sent: an image through the passthrough
// (sixel, or kitty's whole picture or an edit of it), or the blocks.
enum class Shown { Nothing, Sixel, Kitty, Blocks };
enum class Drawn { Nothing, Whole, Part };

Shown ShownIn(const std::string& output) {
  if (output.find("\x1b\x1bP0;1;0q") != std::string::npos) return Shown::Sixel;
  if (output.find("\x1b\x1b_Ga=T") != std::string::npos ||
      output.find("\x1b\x1b_Ga=f") != std::string::npos) {
    return Shown::Kitty;
  }
  // The grid's quadrant blocks (U+2580 to U+259F); a change of its text alone (the clock's line)
  // is the only thing written outside the passthrough.
  if (output.find("\xe2\x96") != std::string::npos ||
      (!output.empty() && output.find("\x1bPtmux;") == std::string::npos)) {
    return Shown::Blocks;
  }
  return Shown::Nothing;
}

// The pane of 100 x 40 cells at the outer terminal's corner, its session $3.
const std::string kPane = "0 0 100 40 1 0 1 0 1 on bottom $3\n";
const std::string kPaneWithoutPassthrough = "0 0 100 40 1 0 1 0 0 on bottom $3\n";
const std::string kHiddenPane = "0 0 100 40 0 0 1 0 1 on bottom $3\n";  // another window
// The session's clients as tmux lists them: the program's own watch is always one.
const std::string kOnlyTheWatch = "1 client-99\n";
const std::string kFirst = "0 /dev/pts/1\n";
const std::string kSecond = "0 /dev/pts/2\n";

struct Step {
  const char* what = "";
  std::string notices = {};
  // tmux's answer to the list of the session's clients; empty: it does not answer.
  std::string clients = {};
  std::string pane = {};       // what tmux says of the pane from this step on; empty: as before
  Outer outer = Outer::Xterm;  // the terminal that answers, from this step on
  bool tick = false;           // the clock ticked since the step before
  std::string typed = {};      // keys typed before the step, read as it asks
  bool background = false;     // the program is no longer in the terminal's foreground
  bool watch_ends = false;
  // How far the clock moved on since the step before: through tmux the picture goes again a
  // while after the view opened, or only a while after a notice, once tmux's redraw is done.
  uint64_t later_ms = 0;
  // Expected: the terminal was asked again, how often tmux was asked, what shows and how much.
  bool asked = false;
  int questions = 0;
  Shown shown = Shown::Nothing;
  Drawn drawn = Drawn::Nothing;
};

struct Sequence {
  const char* name;
  Outer first;  // the terminal the chart started in
  std::string pane;
  std::vector<Step> steps;
};

void PrintTo(const Sequence& sequence, std::ostream* out) { *out << sequence.name; }

const Sequence kSequences[] = {
    {"FromSixel",
     Outer::Xterm,
     kPane,
     {
         {.what = "the first picture", .shown = Shown::Sixel, .drawn = Drawn::Whole},
         // tmux may have dropped it in a redraw of its own: once more a while later.
         {.what = "the first tick",
          .tick = true,
          .later_ms = 500,
          .shown = Shown::Sixel,
          .drawn = Drawn::Whole},
         {.what = "a tick", .tick = true, .shown = Shown::Sixel, .drawn = Drawn::Part},
         // The view follows the pane as before (tmux is asked about it), and the watch asks
         // which clients are left.
         {.what = "the terminal detached",
          .notices = "%client-detached /dev/pts/1\n",
          .clients = kOnlyTheWatch,
          .tick = true,
          .questions = 2},
         {.what = "a tick while detached", .clients = kOnlyTheWatch, .tick = true},
         {.what = "kitty attached",
          .notices = "%client-session-changed /dev/pts/2 $3 chart\n",
          .clients = kOnlyTheWatch + kSecond,
          .outer = Outer::Kitty,
          .asked = true,
          .questions = 3,
          .shown = Shown::Kitty,
          .drawn = Drawn::Whole},
         {.what = "its first tick",
          .outer = Outer::Kitty,
          .tick = true,
          .later_ms = 500,
          .shown = Shown::Kitty,
          .drawn = Drawn::Whole},
         {.what = "its next tick",
          .outer = Outer::Kitty,
          .tick = true,
          .shown = Shown::Kitty,
          .drawn = Drawn::Part},
         // Both get the same bytes; the one that attached last answered.
         {.what = "xterm attached beside kitty",
          .notices = "%client-session-changed /dev/pts/1 $3 chart\n",
          .clients = kOnlyTheWatch + kFirst + kSecond,
          .outer = Outer::Xterm,
          .asked = true,
          .questions = 3,
          .shown = Shown::Sixel,
          .drawn = Drawn::Whole},
         {.what = "another program's watch came",
          .notices = "%client-session-changed client-123 $3 chart\n",
          .clients = kOnlyTheWatch + "1 client-123\n" + kFirst + kSecond,
          .questions = 2},
         // Nothing before tmux's own redraw, the whole picture after it.
         {.what = "kitty went to another session",
          .notices = "%client-session-changed /dev/pts/2 $5 other\n",
          .clients = kOnlyTheWatch + kFirst,
          .tick = true,
          .questions = 2},
         {.what = "tmux's redraw done",
          .clients = kOnlyTheWatch + kFirst,
          .later_ms = 50,
          .shown = Shown::Sixel,
          .drawn = Drawn::Whole},
         // What tmux told last holds: a terminal is still there.
         {.what = "tmux silent about the clients",
          .notices = "%client-detached /dev/pts/1\n",
          .tick = true,
          .questions = 2},
         {.what = "tmux's redraw done after that",
          .later_ms = 50,
          .shown = Shown::Sixel,
          .drawn = Drawn::Whole},
         {.what = "a terminal without pixels attached, keys typed meanwhile",
          .notices = "%client-session-changed /dev/pts/2 $3 chart\n",
          .clients = kOnlyTheWatch + kFirst + kSecond,
          .outer = Outer::Plain,
          .typed = "q\x1b[A",
          .asked = true,
          .questions = 3,
          .shown = Shown::Blocks,
          .drawn = Drawn::Whole},
         {.what = "a tick of the blocks",
          .outer = Outer::Plain,
          .tick = true,
          .shown = Shown::Blocks,
          .drawn = Drawn::Part},
         // A line cut off between two reads waits for its end.
         {.what = "half a notice",
          .notices = "%client-session-changed /dev/pts/3 $3 ch",
          .clients = kOnlyTheWatch + kSecond + "0 /dev/pts/3\n",
          .outer = Outer::Kitty},
         {.what = "its other half",
          .notices = "art\n",
          .clients = kOnlyTheWatch + kSecond + "0 /dev/pts/3\n",
          .outer = Outer::Kitty,
          .asked = true,
          .questions = 3,
          .shown = Shown::Kitty,
          .drawn = Drawn::Whole},
         // The same terminal gone and back within one read: it may be another one now.
         {.what = "detached and attached again",
          .notices = "%client-detached /dev/pts/3\n%client-session-changed /dev/pts/3 $3 chart\n",
          .clients = kOnlyTheWatch + kSecond + "0 /dev/pts/3\n",
          .outer = Outer::Kitty,
          .asked = true,
          .questions = 3,
          .shown = Shown::Kitty,
          .drawn = Drawn::Whole},
         // The deadline's worth of waiting: the blocks, as at the start.
         {.what = "a terminal that does not answer attached",
          .notices = "%client-session-changed /dev/pts/4 $3 chart\n",
          .clients = kOnlyTheWatch + "0 /dev/pts/4\n",
          .outer = Outer::Silent,
          .asked = true,
          .questions = 3,
          .shown = Shown::Blocks,
          .drawn = Drawn::Whole},
         // tmux is asked whether it still answers for the session: it does not, the server went.
         {.what = "the watch ended",
          .tick = true,
          .watch_ends = true,
          .questions = 1,
          .shown = Shown::Blocks,
          .drawn = Drawn::Part},
     }},
    // The watch runs whatever the first terminal showed: a session begun without pixels gets
    // them from a terminal that has them.
    {"FromBlocks",
     Outer::Plain,
     kPane,
     {
         {.what = "the first blocks",
          .outer = Outer::Plain,
          .shown = Shown::Blocks,
          .drawn = Drawn::Whole},
         {.what = "the terminal detached",
          .notices = "%client-detached /dev/pts/1\n",
          .clients = kOnlyTheWatch,
          .outer = Outer::Plain,
          .tick = true,
          .questions = 1},
         // Its answers would go to whoever reads the terminal now: nothing is asked, and the
         // blocks, which missed the changes meanwhile, are drawn whole.
         {.what = "a terminal attached while the program is in the background",
          .notices = "%client-session-changed /dev/pts/1 $3 chart\n",
          .clients = kOnlyTheWatch + kFirst,
          .outer = Outer::Plain,
          .background = true,
          .questions = 2,
          .shown = Shown::Blocks,
          .drawn = Drawn::Whole},
         {.what = "detached again",
          .notices = "%client-detached /dev/pts/1\n",
          .clients = kOnlyTheWatch,
          .outer = Outer::Plain,
          .tick = true,
          .questions = 1},
         {.what = "kitty attached",
          .notices = "%client-session-changed /dev/pts/2 $3 chart\n",
          .clients = kOnlyTheWatch + kSecond,
          .outer = Outer::Kitty,
          .asked = true,
          .questions = 3,
          .shown = Shown::Kitty,
          .drawn = Drawn::Whole},
         {.what = "kitty detached",
          .notices = "%client-detached /dev/pts/2\n",
          .clients = kOnlyTheWatch,
          .outer = Outer::Kitty,
          .tick = true,
          .questions = 2},
         // detach-client -s takes the watch with it: tmux still answers for the session, so the
         // watch attaches again and nothing is drawn while no terminal is there.
         {.what = "the watch detached too",
          .notices = "%exit\n",
          .clients = kOnlyTheWatch,
          .outer = Outer::Kitty,
          .tick = true,
          .watch_ends = true,
          .questions = 2},
         {.what = "a tick with the watch back", .clients = kOnlyTheWatch, .tick = true},
         // The next terminal that attaches is asked, and shows the chart as it can.
         {.what = "xterm attached after every client detached",
          .notices = "%client-session-changed /dev/pts/5 $3 chart\n",
          .clients = kOnlyTheWatch + "0 /dev/pts/5\n",
          .outer = Outer::Xterm,
          .asked = true,
          .questions = 3,
          .shown = Shown::Sixel,
          .drawn = Drawn::Whole},
     }},
    // tmux passes nothing from a pane that is not shown, answers neither: a terminal that
    // attached while another window is current is asked when the chart's window is chosen.
    {"AttachedToAnotherWindow",
     Outer::Xterm,
     kPane,
     {
         {.what = "the first picture", .shown = Shown::Sixel, .drawn = Drawn::Whole},
         {.what = "the terminal detached",
          .notices = "%client-detached /dev/pts/1\n",
          .clients = kOnlyTheWatch,
          .questions = 2},
         {.what = "kitty attached to the other window",
          .notices = "%client-session-changed /dev/pts/2 $3 chart\n",
          .clients = kOnlyTheWatch + kSecond,
          .pane = kHiddenPane,
          .outer = Outer::Kitty,
          .questions = 2},
         {.what = "a tick there", .outer = Outer::Kitty, .tick = true},
         {.what = "a layout changed there",
          .notices = "%layout-change @1 ae5d,80x23,0,0,0 ae5d,80x23,0,0,0 *\n",
          .outer = Outer::Kitty,
          .tick = true,
          .questions = 1},
         {.what = "the chart's window chosen",
          .notices = "%session-window-changed $3 @0\n",
          .pane = kPane,
          .outer = Outer::Kitty,
          .asked = true,
          .questions = 2,
          .shown = Shown::Kitty,
          .drawn = Drawn::Whole},
         {.what = "another window again, then back",
          .notices = "%session-window-changed $3 @1\n%session-window-changed $3 @0\n",
          .outer = Outer::Kitty,
          .tick = true,
          .questions = 1},
         {.what = "tmux's redraw done",
          .outer = Outer::Kitty,
          .later_ms = 50,
          .shown = Shown::Kitty,
          .drawn = Drawn::Whole},
     }},
    // Started in a window that is not current (new-window -d): tmux drops the questions sent
    // through it, so they are not sent, nor their answers waited for; the terminal is asked, and
    // the chart drawn, once the window is chosen.
    {"StartedInAHiddenWindow",
     Outer::Kitty,
     kHiddenPane,
     {
         {.what = "the first screen, hidden", .outer = Outer::Kitty},
         {.what = "a tick there", .outer = Outer::Kitty, .tick = true},
         {.what = "a layout changed there",
          .notices = "%layout-change @1 ae5d,80x23,0,0,0 ae5d,80x23,0,0,0 *\n",
          .outer = Outer::Kitty,
          .tick = true,
          .questions = 1},
         {.what = "the chart's window chosen",
          .notices = "%session-window-changed $3 @0\n",
          .pane = kPane,
          .outer = Outer::Kitty,
          .asked = true,
          .questions = 2,
          .shown = Shown::Kitty,
          .drawn = Drawn::Whole},
         {.what = "its first tick",
          .outer = Outer::Kitty,
          .tick = true,
          .later_ms = 500,
          .shown = Shown::Kitty,
          .drawn = Drawn::Whole},
         {.what = "its next tick",
          .outer = Outer::Kitty,
          .tick = true,
          .shown = Shown::Kitty,
          .drawn = Drawn::Part},
     }},
    // Without passthrough nothing is asked through tmux, nor waited for: the blocks again.
    {"WithoutPassthrough",
     Outer::Kitty,
     kPaneWithoutPassthrough,
     {
         {.what = "the first blocks",
          .outer = Outer::Kitty,
          .shown = Shown::Blocks,
          .drawn = Drawn::Whole},
         {.what = "kitty attached",
          .notices = "%client-session-changed /dev/pts/2 $3 chart\n",
          .clients = kOnlyTheWatch + kFirst + kSecond,
          .outer = Outer::Kitty,
          .asked = true,
          .questions = 3,
          .shown = Shown::Blocks,
          .drawn = Drawn::Whole},
     }},
};

class TerminalViewAttach : public ::testing::TestWithParam<Sequence> {};

TEST_P(TerminalViewAttach, ShowsTheChartAsTheAttachedTerminalCan) {
  const Sequence& sequence = GetParam();
  ScriptedHost host;
  host.input_is_terminal = true;
  host.terminal_columns = 100;
  host.terminal_rows = 40;
  host.terminal_width_px = 900;
  host.terminal_height_px = 800;
  host.environment = {{"TMUX", "/tmp/tmux-0/default,1,3"}, {"TMUX_PANE", "%2"}, {"TERM", "screen"}};
  host.tmux_answers["display-message"] = sequence.pane;
  const auto answer_as = [&](Outer outer) {
    host.answers = {{ProbeQuestions(false), kTmuxVersion + kTmuxDa1},
                    {TmuxPassthrough(ProbeQuestions()), OuterReply(outer)}};
  };
  answer_as(sequence.first);
  TerminalView view(host, TerminalGraphics::Auto, host.MultiplexerInBetween());
  std::string why;
  ASSERT_TRUE(view.Open(why)) << why;
  // tmux hands the questions on only from a pane that is shown, with passthrough on.
  EXPECT_EQ(host.output.find(TmuxPassthrough(ProbeQuestions())) != std::string::npos,
            sequence.pane == kPane);
  EXPECT_EQ(host.tmux_watch_arguments, TmuxWatchArguments("$3"));
  EXPECT_EQ(view.WakeupSource().fd, host.tmux_watch_fd);
  const ChartFrames frames = ChartAndTick(false);
  const Surface* screens[2] = {&frames.first, &frames.ticked};
  ScreenChanges changes;  // as the event pump keeps it
  int shown = 0;
  Shown showing = Shown::Nothing;

  for (const Step& step : sequence.steps) {
    SCOPED_TRACE(step.what);
    answer_as(step.outer);
    if (!step.pane.empty()) host.tmux_answers["display-message"] = step.pane;
    host.tmux_answers.erase("list-clients");
    if (!step.clients.empty()) host.tmux_answers["list-clients"] = step.clients;
    host.tmux_notices = step.notices;
    host.tmux_watch_ended = step.watch_ends;
    if (!step.typed.empty()) host.keys.push_back({0, step.typed});
    host.in_terminal_foreground = !step.background;
    if (step.tick) shown = 1 - shown;
    host.monotonic_ms += step.later_ms;
    const size_t asked = host.tmux_commands.size();
    host.output.clear();
    std::string keys;
    view.Refresh(*screens[shown], changes.Take(*screens[shown]), keys);
    EXPECT_EQ(keys, "");
    std::string typed;
    for (const TimedBytes& bytes : view.TakeTypedWhileOpening()) typed += bytes.bytes;
    EXPECT_EQ(typed, step.typed) << "keys typed while asked go to the keyboard, as typed";

    EXPECT_EQ(host.output.find(ProbeQuestions(false)) != std::string::npos, step.asked);
    EXPECT_EQ(host.tmux_commands.size() - asked, static_cast<size_t>(step.questions));
    const Shown now = ShownIn(host.output);
    EXPECT_EQ(now, step.shown) << host.output.size()
                               << " bytes: " << ::testing::PrintToString(host.output.substr(0, 80));
    if (step.asked) {
      // The picture the terminals still show is taken off, and the screen cleared, first.
      const size_t drawn_at = host.output.find(seq::kClearScreen);
      ASSERT_NE(drawn_at, std::string::npos);
      if (showing == Shown::Kitty) {
        const size_t erased = host.output.find(TmuxPassthrough(seq::KittyDelete(1)));
        EXPECT_LT(erased, drawn_at);
      }
    }
    switch (step.drawn) {
      case Drawn::Nothing:
        EXPECT_EQ(now, Shown::Nothing);
        break;
      case Drawn::Whole:
        EXPECT_GT(host.output.size(), 5000u) << "the whole chart";
        break;
      case Drawn::Part:
        EXPECT_LT(host.output.size(), 5000u) << "only the clock's change";
        break;
    }
    if (now != Shown::Nothing) showing = now;
    // Whatever shows, the hand-back on a signal takes it off and gives the screen back.
    EXPECT_TRUE(host.terminal_restore.ends_with(std::string(seq::kLeaveAlternateScreen) +
                                                std::string(seq::kShowCursor)));
    EXPECT_EQ(host.terminal_restore.find(TmuxPassthrough(seq::KittyDelete(1))) != std::string::npos,
              showing == Shown::Kitty);
  }
  EXPECT_EQ(view.WakeupSource().fd, host.tmux_watching ? host.tmux_watch_fd : -1);
  host.output.clear();
  view.Close();
  EXPECT_FALSE(host.tmux_watching);
  EXPECT_EQ(host.terminal_restore, "");
  EXPECT_TRUE(host.output.ends_with(std::string(seq::kLeaveAlternateScreen) +
                                    std::string(seq::kShowCursor)));
}

INSTANTIATE_TEST_SUITE_P(Sessions, TerminalViewAttach, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.name); });

// Where tmux cannot be asked about the pane (TMUX_PANE unset, as over ssh from a pane), nothing
// of the session is known: nothing is watched.
TEST(TerminalViewAttachUnasked, WatchesNothing) {
  ScriptedHost host;
  host.input_is_terminal = true;
  host.environment = {{"TMUX", "/tmp/tmux-0/default,1,3"}, {"TERM", "screen"}};
  host.answers = {{ProbeQuestions(false), kTmuxVersion + kTmuxDa1},
                  {TmuxPassthrough(ProbeQuestions()), OuterReply(Outer::Kitty)}};
  TerminalView view(host, TerminalGraphics::Auto, host.MultiplexerInBetween());
  std::string why;
  ASSERT_TRUE(view.Open(why)) << why;
  EXPECT_TRUE(host.tmux_watch_arguments.empty());
  EXPECT_EQ(view.WakeupSource().fd, -1);
  view.Close();
}

}  // namespace
}  // namespace murvex::testing
