// What tmux tells about the program's pane, read from its answers and notices.
#include "platform/multiplexer/tmux_pane.h"
#include "platform/multiplexer/tmux_multiplexer.h"

#include <gtest/gtest.h>

#include "support/scripted_host.h"

namespace murvex::testing {
namespace {

// One answer of tmux about a pane and what must come of reading it. The answer is twelve words
// parted by single spaces, and a word's place alone tells its meaning.
struct PaneCase {
  const char* name;
  std::string answer;
  // Empty when the answer must be refused as a whole: no case expects a pane filled in part.
  std::optional<TmuxPane> pane;
};

// GoogleTest finds this overload by the argument's namespace and names the case in a failure
// message, where it would otherwise dump the struct's bytes.
void PrintTo(const PaneCase& c, std::ostream* out) { *out << c.name; }

// The expected pane. The session is fixed, so an accepted answer in the table has to end in $2.
// The three flags stand side by side as plain bools: swapping two of them still compiles.
TmuxPane Pane(int left, int top, int columns, int rows, bool visible, bool in_mode,
              bool passthrough) {
  return TmuxPane{.left = left,
                  .top = top,
                  .columns = columns,
                  .rows = rows,
                  .visible = visible,
                  .in_mode = in_mode,
                  .passthrough = passthrough,
                  .session = "$2"};
}

// Words five to seven decide together whether the pane is visible: the fifth must be 1, and if the
// sixth is 1 (zoomed), the seventh (active) must be 1 too. So "1 1 0" is hidden, while "1 1 1" and
// "1 0 0" are visible. Status lines on top push the pane down: top 3 with "2 top" gives row 5,
// with "off top" it stays 3, and at the bottom they add nothing. The ninth word may be "all" as
// well as 0 or 1.
const PaneCase kPaneCases[] = {
    {"ShownWithPassthrough", "61 0 59 44 1 0 1 0 1 on bottom $2\n",
     Pane(61, 0, 59, 44, true, false, true)},
    {"AnotherPaneActive", "0 0 60 44 1 0 0 0 1 on bottom $2\n",
     Pane(0, 0, 60, 44, true, false, true)},
    {"PassthroughOff", "0 0 80 23 1 0 1 0 0 on bottom $2\n",
     Pane(0, 0, 80, 23, true, false, false)},
    {"PassthroughForAllPanes", "0 0 80 23 1 0 1 0 all on bottom $2\n",
     Pane(0, 0, 80, 23, true, false, true)},
    {"WindowNotCurrent", "0 0 80 23 0 0 1 0 1 on bottom $2\n",
     Pane(0, 0, 80, 23, false, false, true)},
    {"ANeighbourZoomed", "0 0 80 23 1 1 0 0 1 on bottom $2\n",
     Pane(0, 0, 80, 23, false, false, true)},
    {"ItselfZoomed", "0 0 80 23 1 1 1 0 1 on bottom $2\n", Pane(0, 0, 80, 23, true, false, true)},
    {"InCopyMode", "0 0 80 23 1 0 1 1 1 on bottom $2\n", Pane(0, 0, 80, 23, true, true, true)},
    {"TwoStatusLinesOnTop", "0 3 80 20 1 0 1 0 1 2 top $2\n",
     Pane(0, 5, 80, 20, true, false, true)},
    {"StatusOffOnTop", "0 3 80 20 1 0 1 0 1 off top $2\n", Pane(0, 3, 80, 20, true, false, true)},
    {"Empty", "", std::nullopt},
    {"AFieldMissing", "0 0 80 23 1 0 1 0 1 on bottom\n", std::nullopt},
    {"AFieldTooMany", "0 0 80 23 1 0 1 0 1 on bottom $2 x\n", std::nullopt},
    // An older tmux leaves an option it does not know empty: the words no longer line up.
    {"UnknownOption", "0 0 80 23 1 0 1 0  on bottom $2\n", std::nullopt},
    {"NegativeOffset", "-1 0 80 23 1 0 1 0 1 on bottom $2\n", std::nullopt},
    {"HugeOffset", "99999999999 0 80 23 1 0 1 0 1 on bottom $2\n", std::nullopt},
    {"NoSize", "0 0 0 23 1 0 1 0 1 on bottom $2\n", std::nullopt},
    {"FlagNotAFlag", "0 0 80 23 yes 0 1 0 1 on bottom $2\n", std::nullopt},
    {"OddStatusPosition", "0 0 80 23 1 0 1 0 1 on left $2\n", std::nullopt},
    {"NoSession", "0 0 80 23 1 0 1 0 1 on bottom chart\n", std::nullopt},
};

class TmuxPaneAnswers : public ::testing::TestWithParam<PaneCase> {};

// An empty optional equals only another empty one, so a refused answer cannot pass for a pane of
// zeros.
TEST_P(TmuxPaneAnswers, AreReadOrRefused) {
  EXPECT_EQ(ParseTmuxPane(GetParam().answer), GetParam().pane);
}

// GoogleTest accepts only letters, digits and underscores in these names, and each must be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(Answers, TmuxPaneAnswers, ::testing::ValuesIn(kPaneCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct NoticeCase {
  const char* name;
  std::string notices;
  // Whether the notices give a reason to ask tmux about the pane again; which notice it was is not
  // told.
  bool change;
};

void PrintTo(const NoticeCase& c, std::ostream* out) { *out << c.name; }

// Lines from %begin to %end or %error are a command's answer, so a %layout-change among them does
// not count, while a notice after the %end does. A line cut off before its end counts as a change
// although its name is incomplete. Plain %output does not.
const NoticeCase kNoticeCases[] = {
    {"Nothing", "", false},
    {"TheAttachAnswer", "%begin 1798175047 265 0\n%end 1798175047 265 0\n", false},
    {"AnErrorAnswer", "%begin 1 2 0\nno such session\n%error 1 2 0\n", false},
    {"AnAnswerThatLooksLikeANotice", "%begin 1 2 0\n%layout-change\n%end 1 2 0\n", false},
    {"Output", "%output %1 hello\n", false},
    {"WindowChosen", "%session-window-changed $0 @1\n", true},
    {"PaneChosen", "%window-pane-changed @0 %1\n", true},
    {"LayoutChanged", "%layout-change @0 6b8b,100x30,0,0 6b8b,100x30,0,0 *\n", true},
    {"ModeChanged", "%pane-mode-changed %0\n", true},
    {"AClientCame", "%client-session-changed /dev/pts/3 $0 chart\n", true},
    {"AfterTheAttachAnswer", "%begin 1 2 0\n%end 1 2 0\n%session-changed $0 t\n", true},
    {"CutOffInTheMiddle", "%window-pane-chan", true},
};

class TmuxNotices : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(TmuxNotices, TellOfAChangeOrNot) {
  EXPECT_EQ(TmuxNoticesTellOfAChange(GetParam().notices), GetParam().change);
}

INSTANTIATE_TEST_SUITE_P(Notices, TmuxNotices, ::testing::ValuesIn(kNoticeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// tmux is asked about the pane TMUX_PANE names, and only where TMUX names a server.
// The notices about the clients of session $0, as tmux 3.3a prints them.
struct ClientNoticeCase {
  const char* name;
  std::string notices;
  // The clients that came to the session asked about, then a flag that is true once a client
  // attached to a session or detached, be it this session or another.
  TmuxClientNotices read;
};

void PrintTo(const ClientNoticeCase& c, std::ostream* out) { *out << c.name; }

// Notice names and session ids are compared as whole words: $01 is not $0, and a longer notice
// name is ignored. A notice with too few words leaves the flag false. In "TwoCame" /dev/pts/1
// stays listed although it detached after it came, so the list tells who came, not who is still
// there.
const ClientNoticeCase kClientNoticeCases[] = {
    {"Nothing", "", {}},
    {"OtherNotices",
     "%layout-change @0 ae5d,80x23,0,0,0 ae5d,80x23,0,0,0 *\n%session-changed $0 t\n",
     {}},
    {"AttachedHere", "%client-session-changed /dev/pts/1 $0 t\n", {{"/dev/pts/1"}, true}},
    {"AttachedElsewhere", "%client-session-changed /dev/pts/2 $1 other\n", {{}, true}},
    // A session id that only begins like ours.
    {"AttachedToALongerId", "%client-session-changed /dev/pts/2 $01 other\n", {{}, true}},
    {"Detached", "%client-detached /dev/pts/1\n", {{}, true}},
    {"ControlClientAttachedHere",
     "%client-session-changed client-1139 $0 t\n",
     {{"client-1139"}, true}},
    {"TwoCame",
     "%client-session-changed /dev/pts/1 $0 t\n%client-detached /dev/pts/1\n"
     "%client-session-changed /dev/pts/4 $0 t\n",
     {{"/dev/pts/1", "/dev/pts/4"}, true}},
    {"InsideAnAnswer", "%begin 1 2 0\n%client-detached /dev/pts/1\n%end 1 2 0\n", {}},
    {"AWordShort", "%client-session-changed /dev/pts/1\n%client-detached\n", {}},
    {"ALookAlike", "%client-session-changedx /dev/pts/1 $0 t\n", {}},
};

class TmuxClientNoticeCases : public ::testing::TestWithParam<ClientNoticeCase> {};

TEST_P(TmuxClientNoticeCases, TellWhoCameToTheSession) {
  EXPECT_EQ(ReadTmuxClientNotices(GetParam().notices, "$0"), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(Notices, TmuxClientNoticeCases, ::testing::ValuesIn(kClientNoticeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ClientListCase {
  const char* name;
  std::string answer;
  // An empty list is a valid answer with no terminal in it; nullopt is an answer that could not be
  // read.
  std::optional<std::vector<std::string>> shown;
};

void PrintTo(const ClientListCase& c, std::ostream* out) { *out << c.name; }

// The first word of a line is 1 for a control client, which is left out, and 0 for a terminal,
// which is kept in the order given. The last line counts without its newline too. The empty lists
// are spelled out as vectors because a bare {} would make the optional itself empty.
const ClientListCase kClientListCases[] = {
    {"OnlyWatches", "1 client-1130\n1 client-1139\n", std::vector<std::string>{}},
    {"ATerminalAndTheWatch", "1 client-1130\n0 /dev/pts/2\n",
     std::vector<std::string>{"/dev/pts/2"}},
    {"TwoTerminals", "0 /dev/pts/2\n0 /dev/pts/5",
     std::vector<std::string>{"/dev/pts/2", "/dev/pts/5"}},
    {"Empty", "", std::vector<std::string>{}},
    {"NotAFlag", "yes /dev/pts/2\n", std::nullopt},
    {"AWordMissing", "0\n", std::nullopt},
    {"AWordTooMany", "0 /dev/pts/2 extra\n", std::nullopt},
};

class TmuxClientLists : public ::testing::TestWithParam<ClientListCase> {};

TEST_P(TmuxClientLists, NameTheTerminalsAndLeaveOutTheWatches) {
  EXPECT_EQ(ParseTmuxClients(GetParam().answer), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Answers, TmuxClientLists, ::testing::ValuesIn(kClientListCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TmuxPaneQuestion, AsksForThePaneTmuxPaneNames) {
  ScriptedHost host;
  // Set before the first question, so that the refusals below come from the missing pane or server
  // and not from a missing answer.
  host.tmux_answers["display-message"] = "3 4 50 20 1 0 1 0 1 on bottom $0\n";
  EXPECT_EQ(TmuxMultiplexer(host.Tmux(), "").AskPane(), std::nullopt) << "no pane named";
  host.environment["TMUX_PANE"] = "%7";
  TmuxMultiplexer tmux(host.Tmux(), "%7");
  EXPECT_EQ(tmux.AskPane(), std::nullopt);
  // Covers both questions so far: the one without a pane and the one without a server.
  EXPECT_TRUE(host.tmux_commands.empty()) << "no server named: nothing is run";
  // The multiplexer built before this line answers from now on, so the server's name is not fixed
  // at construction.
  host.environment["TMUX"] = "/tmp/tmux-1000/default,123,0";
  const std::optional<PaneInTerminal> pane = tmux.AskPane();
  ASSERT_TRUE(pane.has_value());
  EXPECT_EQ(pane->left, 3);
  EXPECT_TRUE(pane->shown);
  EXPECT_TRUE(pane->passes_images);
  ASSERT_EQ(host.tmux_commands.size(), 1u);
  EXPECT_EQ(host.tmux_commands[0], TmuxPaneCommand("%7"));
  // Checks the argument's place by itself, since the line above would also hold if TmuxPaneCommand
  // put the pane somewhere else.
  EXPECT_EQ(host.tmux_commands[0][3], "%7");
  // Without a prepared answer the scripted command fails. The pane read a moment ago must not be
  // given again in its place.
  host.tmux_answers.clear();
  EXPECT_EQ(tmux.AskPane(), std::nullopt) << "a failed command tells nothing";
}

}  // namespace
}  // namespace murvex::testing
