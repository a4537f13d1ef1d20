// The terminal's profile: what the environment and the terminal's answers tell, over the table of
// terminals and multiplexers.
#include "platform/terminal/terminal_profile.h"

#include <gtest/gtest.h>

namespace murvex::testing {
namespace {

TEST(TerminalColors, AnnouncedByTheEnvironment) {
  struct Case {
    const char* colorterm;
    const char* term;
    bool no_color;
    TerminalColors expected;
  };
  const Case cases[] = {
      {"truecolor", "xterm-256color", false, TerminalColors::TrueColor},
      {"24bit", "screen", false, TerminalColors::TrueColor},
      {"", "xterm-direct", false, TerminalColors::TrueColor},
      {"", "xterm-256color", false, TerminalColors::Palette256},
      {"", "tmux-256color", false, TerminalColors::Palette256},
      {"yes", "screen.xterm-256color", false, TerminalColors::Palette256},
      {"", "xterm", false, TerminalColors::Palette16},
      {"", "linux", false, TerminalColors::Palette16},
      {"", "", false, TerminalColors::Palette16},
      {"truecolor", "xterm-256color", true, TerminalColors::None},
  };
  for (const Case& c : cases) {
    const TerminalEnvironment environment{
        .term = c.term, .colorterm = c.colorterm, .no_color = c.no_color};
    EXPECT_EQ(ColorsOf(environment), c.expected)
        << "COLORTERM=" << c.colorterm << " TERM=" << c.term << " NO_COLOR " << c.no_color;
  }
}

TEST(CellSizeOf, TheKernelFirstThenTheRepliesElseUnknown) {
  struct Case {
    const char* name;
    PixelSize window;
    std::optional<PixelSize> cell_reply;
    std::optional<PixelSize> area_reply;
    std::optional<CellSize> expected;
  };
  const Case cases[] = {
      {"Kernel",
       {720, 500},
       PixelSize{8, 16},
       {},
       CellSize{{9, 20}, CellSizeSource::WindowSizeCall}},
      {"KernelZeroThenCellReply",
       {0, 0},
       PixelSize{8, 16},
       PixelSize{800, 400},
       CellSize{{8, 16}, CellSizeSource::CellReply}},
      {"KernelNonsenseThenCellReply",
       {80, 25},
       PixelSize{8, 16},
       {},
       CellSize{{8, 16}, CellSizeSource::CellReply}},
      {"AreaReplyByTheCells",
       {0, 0},
       {},
       PixelSize{720, 500},
       CellSize{{9, 20}, CellSizeSource::TextAreaReply}},
      {"ImplausibleCellReplyThenArea",
       {0, 0},
       PixelSize{1, 1},
       PixelSize{480, 325},
       CellSize{{6, 13}, CellSizeSource::TextAreaReply}},
      {"NothingKnown", {0, 0}, {}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CellSizeOf(80, 25, c.window, c.cell_reply, c.area_reply), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace murvex::testing
