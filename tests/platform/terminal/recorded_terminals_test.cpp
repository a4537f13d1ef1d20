// What real terminals answered to the probe's questions (recorded once in each emulator, see
// tests/data/terminal_answers), read by the probe's reader: each recording is a complete answer
// in which every byte is a reply, and the reader finds in it what that terminal said.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/terminal/terminal_probe.h"
#include "platform/terminal/terminal_replies.h"
#include "support/terminal_answers.h"

namespace murvex::testing {
namespace {

// What the reader makes of `bytes`, which all came at once, and the bytes it took for keys.
struct Read {
  bool complete = false;
  TerminalReplies replies;
  std::string typed;
};

Read ReadReplies(const std::string& bytes, int sentinels) {
  TerminalReplyReader reader(kProbeDeadlineMs, sentinels);
  reader.Feed(bytes, 1);
  Read read{.complete = reader.Complete(), .replies = reader.Replies(), .typed = ""};
  for (const TimedBytes& typed : reader.TakeTyped()) read.typed += typed.bytes;
  return read;
}

struct Notable {
  bool kitty_graphics;
  std::optional<std::string> version;
  std::optional<PixelSize> sixel_geometry;
  bool sixel_geometry_refused;
  std::optional<PixelSize> cell_size;
  std::optional<PixelSize> text_area;
  std::optional<bool> direct_color;
  std::vector<int> first_da1;
};

struct RecordedCase {
  const char* name;  // the recording's file name, without ".answers"
  RecordedWindowSize window;
  Notable direct;
  // Through tmux's passthrough: tmux's own DA1 first, then all the outer terminal's answers.
  std::optional<Notable> outer = {};
};

void PrintTo(const RecordedCase& c, std::ostream* out) { *out << c.name; }

void ExpectNotable(const TerminalReplies& replies, const Notable& notable) {
  EXPECT_EQ(replies.kitty_graphics, notable.kitty_graphics);
  EXPECT_EQ(replies.version, notable.version);
  EXPECT_EQ(replies.sixel_geometry, notable.sixel_geometry);
  EXPECT_EQ(replies.sixel_geometry_refused, notable.sixel_geometry_refused);
  EXPECT_EQ(replies.cell_size, notable.cell_size);
  EXPECT_EQ(replies.text_area, notable.text_area);
  EXPECT_EQ(replies.direct_color, notable.direct_color);
  ASSERT_FALSE(replies.primary_attributes.empty());
  EXPECT_EQ(replies.primary_attributes.front(), notable.first_da1);
}

const std::vector<int> kXtermDa1 = {64, 1, 2, 6, 9, 15, 16, 17, 18, 21, 22, 28};
const std::vector<int> kXtermVt340Da1 = {63, 1, 2, 4, 6, 9, 15, 16, 22, 28};
const std::vector<int> kVteDa1 = {65, 1, 9};
const std::vector<int> kTmuxDa1 = {1, 2};
const Notable kXtermVt340 = {false, "XTerm(379)", PixelSize{600, 390}, false, {},
                             {},    true,         kXtermVt340Da1};
const Notable kKitty = {
    true, "kitty(0.26.5)", {}, false, PixelSize{9, 18}, PixelSize{900, 540}, true, {62}};
const Notable kTmux = {false, "tmux 3.3a", {}, false, {}, {}, {}, kTmuxDa1};

// Each emulator's notable answers, as recorded. Plain xterm keeps its window reports off (no
// CSI 16 t nor 14 t) and refuses sixel geometry; -ti vt340 has sixels (4 in DA1). VTE answers
// only CSI 14 t of the pixel questions, and leaves the pixels of the window size 0. mlterm answers
// XTSMGRAPHICS for an item not asked for, which tells nothing; alacritty and urxvt answer CSI 14
// t alone (urxvt's with its border in it), st no pixel question at all.
const RecordedCase kCases[] = {
    {"alacritty", {100, 30, 900, 540}, {false, {}, {}, false, {}, PixelSize{900, 540}, {}, {6}}},
    {"foot",
     {100, 30, 700, 420},
     {false,
      "foot(1.13.1)",
      PixelSize{700, 420},
      false,
      PixelSize{7, 14},
      PixelSize{700, 420},
      true,
      {62, 4, 22}}},
    {"gnome-terminal",
     {100, 30, 0, 0},
     {false, {}, {}, true, {}, PixelSize{900, 540}, false, kVteDa1}},
    {"kitty", {100, 30, 900, 540}, kKitty},
    {"konsole",
     {100, 30, 802, 510},
     {true,
      "Konsole 22.12.3",
      PixelSize{16384, 16384},
      false,
      PixelSize{8, 17},
      PixelSize{800, 510},
      {},
      {62, 1, 4}}},
    {"mlterm",
     {100, 30, 1000, 570},
     {false,
      {},
      {},
      false,
      PixelSize{10, 19},
      PixelSize{1000, 570},
      false,
      {63, 1, 2, 3, 4, 6, 7, 15, 18, 22, 29}}},
    {"screen-in-xterm", {100, 30, 604, 394}, {false, {}, {}, false, {}, {}, {}, kTmuxDa1}},
    {"st", {100, 30, 700, 450}, {false, {}, {}, false, {}, {}, {}, {6}}},
    {"tmux-in-kitty", {100, 29, 900, 522}, kTmux, kKitty},
    {"tmux-in-xterm-vt340", {100, 29, 600, 377}, kTmux, kXtermVt340},
    {"urxvt", {100, 30, 600, 390}, {false, {}, {}, false, {}, PixelSize{616, 394}, {}, {1, 2}}},
    {"xfce4-terminal",
     {100, 30, 0, 0},
     {false, {}, {}, true, {}, PixelSize{1000, 570}, false, kVteDa1}},
    {"xterm", {100, 30, 604, 394}, {false, "XTerm(379)", {}, true, {}, {}, true, kXtermDa1}},
    {"xterm-vt340", {100, 30, 604, 394}, kXtermVt340},
};

class RecordedTerminalTest : public ::testing::TestWithParam<RecordedCase> {};

TEST_P(RecordedTerminalTest, RepliesReadAsWhatTheTerminalSaid) {
  const RecordedCase& c = GetParam();
  const TerminalAnswers answers = ReadTerminalAnswers(std::string(MURVEX_TEST_DATA) +
                                                      "/terminal_answers/" + c.name + ".answers");
  ASSERT_EQ(answers.error, "");
  EXPECT_NE(answers.source, "");
  EXPECT_EQ(answers.window.columns, c.window.columns);
  EXPECT_EQ(answers.window.rows, c.window.rows);
  EXPECT_EQ(answers.window.width_px, c.window.width_px);
  EXPECT_EQ(answers.window.height_px, c.window.height_px);

  const Read direct = ReadReplies(answers.replies, 1);
  EXPECT_TRUE(direct.complete) << "no DA1 in " << ::testing::PrintToString(answers.replies);
  EXPECT_EQ(direct.typed, "");
  ExpectNotable(direct.replies, c.direct);

  ASSERT_EQ(answers.passthrough_replies.has_value(), c.outer.has_value());
  if (!c.outer) return;
  const Read outer = ReadReplies(*answers.passthrough_replies, 2);
  EXPECT_TRUE(outer.complete) << "not two DA1s in "
                              << ::testing::PrintToString(*answers.passthrough_replies);
  EXPECT_EQ(outer.typed, "");
  ASSERT_EQ(outer.replies.primary_attributes.size(), 2u);
  EXPECT_EQ(outer.replies.primary_attributes[0], kTmuxDa1);
  TerminalReplies outer_only = outer.replies;
  outer_only.primary_attributes.erase(outer_only.primary_attributes.begin());
  ExpectNotable(outer_only, *c.outer);
}

INSTANTIATE_TEST_SUITE_P(Recordings, RecordedTerminalTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RecordedCase>& info) {
                           std::string name = info.param.name;
                           std::erase(name, '-');
                           return name;
                         });

// A recording added to the folder has its row above, and each row its recording.
TEST(RecordedTerminals, EveryRecordingHasItsCase) {
  std::set<std::string> recorded;
  for (const std::string& file : TerminalAnswerFiles()) {
    recorded.insert(std::filesystem::path(file).stem());
  }
  std::set<std::string> cased;
  for (const RecordedCase& c : kCases) cased.insert(c.name);
  EXPECT_EQ(recorded, cased);
}

// A file that is not a recording says what is wrong with it, rather than giving empty answers.
TEST(RecordedTerminals, MalformedFileSaysWhy) {
  struct Malformed {
    std::string text;
    std::string error_part;
  };
  const Malformed cases[] = {
      {"source: x\nwinsize: 1 2 3 4\nreplies: \"\\033[?6c\n", "not a C string"},
      {"source: x\nwinsize: 1 2 3 4\nreplies: \"\\q\"\n", "not a C string"},
      {"source: x\nwinsize: 1 2\nreplies: \"\"\n", "winsize is not four numbers"},
      {"source: x\nwinsize: 1 2 3 4\n", "replies are all needed"},
      {"source: x\ncolour: deep\n", "unknown line"},
  };
  const std::string path = ::testing::TempDir() + "/malformed.answers";
  for (const Malformed& malformed : cases) {
    std::ofstream(path) << malformed.text;
    EXPECT_NE(ReadTerminalAnswers(path).error.find(malformed.error_part), std::string::npos)
        << malformed.text;
  }
  std::filesystem::remove(path);
  EXPECT_NE(ReadTerminalAnswers(path).error, "");
}

}  // namespace
}  // namespace murvex::testing
