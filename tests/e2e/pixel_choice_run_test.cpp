// The built program on a pseudo-terminal whose answers to the probe are scripted: the kind it
// chooses, replies that come late while the chart is up, and the hand-back on the key and on a
// signal, images deleted.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/terminal/terminal_probe.h"
#include "platform/terminal_codes/terminal_sequences.h"
#include "support/piped_process.h"
#include "support/png_reading.h"
#include "support/pty_process.h"
#include "support/terminal_emulator.h"
#include "support/tmux_server.h"

namespace murvex::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr seconds kPatience{10};
const std::string kKittyAnswer = "\x1b_Gi=31;OK\x1b\\\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;c";
const std::string kKittyImage = "\x1b_Ga=T";

PtyOptions Answering(std::string answer, std::vector<std::string> arguments = {}) {
  PtyOptions options;
  options.arguments = {"--display=terminal"};
  options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
  options.columns = 120;
  options.rows = 40;
  options.cell_width_px = 9;
  options.cell_height_px = 20;
  options.answers = {{ProbeQuestions(), std::move(answer)}};
  return options;
}

bool Holds(PtyProcess& run, const std::string& part) {
  return run.WaitUntil(
      [&](const VtermScreen&) { return run.Output().find(part) != std::string::npos; }, kPatience);
}

void ExpectReport(PtyProcess& run) {
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value()) << "the chart did not end";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0})) << Describe(*status);
  EXPECT_NE(run.Screen().Dump().find("You were in MURVEX for"), std::string::npos)
      << run.Screen().Dump();
}

TEST(PixelChoiceRun, KittyAnswersGetTheImageAndTheKeyDeletesIt) {
  PtyProcess run(Answering(kKittyAnswer));
  ASSERT_EQ(run.StartError(), "");
  ASSERT_TRUE(Holds(run, kKittyImage)) << "no kitty image was sent";
  const size_t before_key = run.Output().size();
  run.Send("x");
  ExpectReport(run);
  const std::string after = run.Output().substr(before_key);
  EXPECT_NE(after.find(seq::KittyDelete(1)), std::string::npos) << "the image stays on screen";
  EXPECT_FALSE(run.Screen().AlternateScreen());
}

// A stop while a picture is on its way (the terminal reads slower than the program writes): the
// rest of the cut picture is dropped, not printed on the shell's screen after the continue, and
// the whole picture is drawn again once the alternate screen is taken back.
TEST(PixelChoiceRun, AStopInTheMiddleOfAPictureDropsTheRestAndDrawsItWholeAfter) {
  PtyOptions options = Answering(kKittyAnswer);
  options.columns = 200;
  options.rows = 60;
  PtyProcess run(options);
  ASSERT_EQ(run.StartError(), "");
  ASSERT_TRUE(Holds(run, kKittyImage)) << "no kitty image was sent";
  run.SuspendOutput(true);
  ASSERT_TRUE(run.WaitForBlockedWrite(kPatience)) << "the picture went out whole at once";
  const size_t cut_at = run.Output().size();
  run.Signal(SIGTSTP);
  run.SuspendOutput(false);
  ASSERT_TRUE(run.WaitForStopped(true, kPatience)) << "did not stop";
  run.Signal(SIGCONT);
  ASSERT_TRUE(run.WaitForStopped(false, kPatience)) << "did not continue";
  const std::string leave(seq::kLeaveAlternateScreen);
  const std::string enter(seq::kEnterAlternateScreen);
  ASSERT_TRUE(run.WaitUntil(
      [&](const VtermScreen&) {
        const size_t left = run.Output().find(leave, cut_at);
        return left != std::string::npos &&
               run.Output().find(kKittyImage, run.Output().find(enter, left)) != std::string::npos;
      },
      kPatience))
      << "the picture was not drawn again after the continue";
  const size_t left = run.Output().find(leave, cut_at);
  const size_t taken_again = run.Output().find(enter, left);
  const std::string on_the_shells_screen = run.Output().substr(left, taken_again - left);
  EXPECT_EQ(on_the_shells_screen.find("\x1b_G"), std::string::npos)
      << on_the_shells_screen.size() << " bytes of the picture went to the shell's screen";
  run.Send("x");
  ExpectReport(run);
}

// Standard input from another terminal than the one shown on: the answers would come on the
// terminal that was asked, never read, and stay there for its shell. That terminal is not asked.
TEST(PixelChoiceRun, InputFromAnotherTerminalIsNoReasonToAsk) {
  int other_master = -1;
  int other_slave = -1;
  ASSERT_EQ(openpty(&other_master, &other_slave, nullptr, nullptr, nullptr), 0);
  const std::string other = ttyname(other_slave);
  PtyOptions options = Answering(kKittyAnswer);
  options.binary = "/bin/sh";
  options.arguments = {"-c",
                       std::string("exec ") + MURVEX_BINARY + " --display=terminal <" + other};
  PtyProcess run(options);
  ASSERT_EQ(run.StartError(), "");
  auto status = run.WaitForExit(kPatience);
  close(other_slave);
  close(other_master);
  ASSERT_TRUE(status.has_value()) << "did not end";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0})) << Describe(*status);
  EXPECT_EQ(run.Output().find(ProbeQuestions()), std::string::npos) << "the terminal was asked";
  EXPECT_EQ(run.Output().find(kKittyImage), std::string::npos);
  EXPECT_TRUE(run.Screen().Contains("You were in MURVEX for")) << run.Screen().Dump();
}

// With the picture on standard output, the chart is on the terminal of standard error, which is
// asked what it shows as any other: the kitty terminal gets the image, the file a whole PNG.
TEST(PixelChoiceRun, ASnapshotOnStandardOutputStillAsksTheTerminal) {
  const std::string png =
      ::testing::TempDir() + "/murvex-snapshot-stdout-" + std::to_string(getpid()) + ".png";
  PtyOptions options = Answering(kKittyAnswer, {"--snapshot=-"});
  options.output_file = png;
  PtyProcess run(options);
  ASSERT_EQ(run.StartError(), "");
  ASSERT_TRUE(Holds(run, kKittyImage)) << "the terminal was not asked, or its answer not used";
  run.Send("x");
  ExpectReport(run);
  RgbImage image;
  std::string error;
  EXPECT_TRUE(ReadPngFile(png, image, error)) << error;
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 350);
  std::remove(png.c_str());
}

// Replies of every shape a terminal sends, arriving after the probe, are no keys.
TEST(PixelChoiceRun, LateRepliesLeaveTheChartUpAndAKeyThenEndsIt) {
  PtyProcess run(Answering(kKittyAnswer));
  ASSERT_TRUE(Holds(run, kKittyImage));
  run.Send("\x1b[?62;c\x1b[>1;4000;29c\x1b[6;20;9t\x1b[4;800;1080t\x1b[?2;0;1000;1000S");
  run.Send("\x1b_Gi=31;OK\x1b\\\x1bP>|kitty(0.26.5)\x1b\\\x1b[I\x1b[O\x1b[?1u");
  run.Send("\x1b]11;rgb:0000/0000/0000\x07");
  run.Pump(milliseconds(500));
  ASSERT_TRUE(run.Running()) << "a reply ended the chart";
  run.Send("x");
  ExpectReport(run);
}

TEST(PixelChoiceRun, ASignalEndsAHalfSentImageAndDeletesTheImages) {
  PtyProcess run(Answering(kKittyAnswer));
  ASSERT_TRUE(Holds(run, kKittyImage));
  ASSERT_TRUE(run.WaitForRawMode(kPatience));
  const size_t before = run.Output().size();
  run.Signal(SIGTERM);
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 128 + SIGTERM})) << Describe(*status);
  const std::string after = run.Output().substr(before);
  const size_t terminator = after.find(seq::kStringTerminator);
  const size_t deleted = after.find(seq::KittyDelete(1));
  ASSERT_NE(terminator, std::string::npos);
  ASSERT_NE(deleted, std::string::npos) << "the image stays on screen";
  EXPECT_LT(terminator, deleted) << "a cut-off image is ended first";
  EXPECT_FALSE(run.Screen().AlternateScreen());
}

struct KindCase {
  const char* name;
  std::string answer;
  std::vector<std::string> arguments;
  std::string sent;      // what must be in the output
  std::string not_sent;  // what must not
};

void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

const KindCase kKindCases[] = {
    {"SixelTerminal", "\x1b[?2;0;1000;1000S\x1b[?63;1;2;4c", {}, "\"1;1;1000;750", kKittyImage},
    // Nothing answers: after the deadline the grid shows the chart as text.
    {"Silent", "", {}, "Current Date:", kKittyImage},
    {"ForcedBlocksAsksNothing",
     kKittyAnswer,
     {"--terminal-graphics=blocks"},
     "Current Date:",
     ProbeQuestions()},
    {"ForcedSixelOnAKittyTerminal",
     kKittyAnswer,
     {"--terminal-graphics=sixel"},
     "\"1;1;",
     kKittyImage},
};

class PixelKindRun : public ::testing::TestWithParam<KindCase> {};

TEST_P(PixelKindRun, ShowsTheKindTheAnswersOrTheOptionSay) {
  const KindCase& c = GetParam();
  PtyProcess run(Answering(c.answer, c.arguments));
  ASSERT_TRUE(Holds(run, c.sent)) << "never sent: " << c.sent;
  run.Send("x");
  ExpectReport(run);
  EXPECT_EQ(run.Output().find(c.not_sent), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PixelKindRun, ::testing::ValuesIn(kKindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A terminal that answers late (a kitty just started, a link far away): the chart shows as blocks
// before any answer came, and once the answers come within the deadline, the picture replaces the
// blocks, drawn whole; the keys typed meanwhile still end the chart.
TEST(PixelChoiceRun, TheChartShowsBeforeTheAnswersAndThePictureOnceTheyCome) {
  PtyProcess run(Answering(""));
  ASSERT_EQ(run.StartError(), "");
  ASSERT_TRUE(run.WaitForText("Current Date:", kPatience)) << run.Screen().Dump();
  EXPECT_EQ(run.Output().find("\x1bP0;1;0q"), std::string::npos);
  run.Send("\x1b[?2;0;1000;1000S\x1b[6;20;9t\x1b[?63;1;2;4c");
  EXPECT_TRUE(Holds(run, "\"1;1;1000;750")) << "no picture after the late answers";
  run.Send("x");
  ExpectReport(run);
}

// A signal while the answers are still awaited: the terminal is handed back as found.
TEST(PixelChoiceRun, ASignalWhileTheAnswersAreAwaitedHandsTheTerminalBack) {
  PtyProcess run(Answering(""));
  ASSERT_TRUE(run.WaitForText("Current Date:", kPatience)) << run.Screen().Dump();
  ASSERT_TRUE(run.WaitForRawMode(kPatience));
  run.Signal(SIGTERM);
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 128 + SIGTERM})) << Describe(*status);
  EXPECT_FALSE(run.Screen().AlternateScreen());
  EXPECT_TRUE(run.Screen().CursorVisible());
}

// A real tmux on its own server, whose outer terminal answers as kitty, running the program in
// its one pane.
PtyOptions InTmux(const std::string& socket, bool passthrough) {
  PtyOptions options = Answering(kKittyAnswer);
  options.binary = "/usr/bin/tmux";
  options.arguments = TmuxServerArguments(
      socket, {{"allow-passthrough", passthrough ? "on" : "off"}, {"status", "off"}},
      std::string(MURVEX_BINARY) + " --display=terminal");
  // tmux asks its outer terminal for DA2 and XTVERSION as it starts, and waits for them.
  options.answers.push_back({"\x1b[>c", "\x1b[>1;4000;29c"});
  options.answers.push_back({"\x1b[>q", "\x1bP>|kitty(0.26.5)\x1b\\"});
  options.environment["TMUX"] = "";
  return options;
}

// A command to the tmux server on `socket`; what it printed.
std::string Tmux(const std::string& socket, std::vector<std::string> command) {
  return AskTmuxServer(socket, std::move(command), kPatience);
}

// Inside a real tmux: with passthrough on, the image goes through to the outer terminal; with it
// off, tmux drops it and the grid shows the chart.
class TmuxRun : public ::testing::TestWithParam<bool> {};

TEST_P(TmuxRun, ImagesGoThroughOnlyWithPassthrough) {
  const bool passthrough = GetParam();
  if (!OnPath("tmux")) GTEST_SKIP() << "SKIPPED LOUDLY: tmux is not installed";
  const std::string socket = "murvex-test-" + std::to_string(getpid()) + (passthrough ? "p" : "n");
  PtyProcess run(InTmux(socket, passthrough));
  ASSERT_EQ(run.StartError(), "");
  if (passthrough) {
    EXPECT_TRUE(Holds(run, kKittyImage)) << "no image reached the outer terminal";
  } else {
    EXPECT_TRUE(run.WaitForText("Current Date:", kPatience)) << run.Screen().Dump();
    EXPECT_EQ(run.Output().find(kKittyImage), std::string::npos);
  }
  // tmux takes an APC string it does not know for the pane's title: asking kitty's question
  // plainly would leave it in the status line.
  const std::string title = Tmux(socket, {"display-message", "-p", "#{pane_title}"});
  EXPECT_EQ(title.find("Gi="), std::string::npos) << title;
  run.Send("x");
  EXPECT_TRUE(run.WaitForText("You were in MURVEX for", kPatience)) << run.Screen().Dump();
  Tmux(socket, {"kill-server"});
}

INSTANTIATE_TEST_SUITE_P(Passthrough, TmuxRun, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

// In a real tmux whose `tmux` command hangs (a wrapper on PATH that never answers): the chart
// shows at once, in blocks, and once the command's 2-s rule gave up, the questions still go
// through tmux and the picture replaces the blocks.
TEST(TmuxCommandRun, ATmuxCommandThatHangsHoldsUpNothing) {
  if (!OnPath("tmux")) GTEST_SKIP() << "SKIPPED LOUDLY: tmux is not installed";
  const std::string socket = "murvex-test-" + std::to_string(getpid()) + "h";
  const std::string folder = "/tmp/" + socket + "-bin";
  ASSERT_EQ(std::system(("mkdir -p " + folder + " && printf '#!/bin/sh\\nexec sleep 60\\n' > " +
                         folder + "/tmux && chmod +x " + folder + "/tmux")
                            .c_str()),
            0);
  PtyOptions options = InTmux(socket, true);
  options.arguments = TmuxServerArguments(socket, {{"allow-passthrough", "on"}, {"status", "off"}},
                                          "env PATH=" + folder + ":/usr/bin:/bin " +
                                              std::string(MURVEX_BINARY) + " --display=terminal");
  PtyProcess run(options);
  ASSERT_EQ(run.StartError(), "");
  EXPECT_TRUE(run.WaitForText("Current Date:", kPatience)) << run.Screen().Dump();
  EXPECT_EQ(run.Output().find(kKittyImage), std::string::npos) << "the picture came first";
  EXPECT_TRUE(Holds(run, kKittyImage)) << "no picture once the tmux command was given up";
  run.Send("x");
  EXPECT_TRUE(run.WaitForText("You were in MURVEX for", kPatience)) << run.Screen().Dump();
  Tmux(socket, {"kill-server"});
  std::system(("rm -rf " + folder).c_str());
}

// tmux redraws a pane that has the focus back from its own copy of the text, which holds no
// image: the whole picture goes through again then.
TEST(TmuxFocusRun, ThePictureGoesAgainWhenThePaneHasTheFocusBack) {
  if (!OnPath("tmux")) GTEST_SKIP() << "SKIPPED LOUDLY: tmux is not installed";
  const std::string socket = "murvex-test-" + std::to_string(getpid()) + "f";
  PtyProcess run(InTmux(socket, true));
  ASSERT_EQ(run.StartError(), "");
  // The picture itself, not a frame edit of it: it is sent whole only on a new start.
  const std::string whole = kKittyImage + ",q=2,C=1,i=1";
  ASSERT_TRUE(Holds(run, whole)) << "no image reached the outer terminal";
  // tmux tells a pane of its focus only with focus-events on.
  Tmux(socket, {"set", "-g", "focus-events", "on"});
  const size_t before = run.Output().size();
  Tmux(socket, {"new-window"});
  Tmux(socket, {"last-window"});
  EXPECT_TRUE(run.WaitUntil(
      [&](const VtermScreen&) { return run.Output().find(whole, before) != std::string::npos; },
      kPatience))
      << "the picture was not sent again";
  Tmux(socket, {"kill-server"});
}

}  // namespace
}  // namespace murvex::testing
