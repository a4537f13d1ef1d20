// The reader of a terminal's replies: what each reply tells, what is typed, and when it stops.
#include "platform/terminal/terminal_replies.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/keyboard/key_decoder.h"

namespace murvex {
// Shows the bytes escaped, so that a failure is readable.
void PrintTo(const TimedBytes& typed, std::ostream* out) {
  *out << '"' << ::testing::PrintToString(typed.bytes) << "\" at " << typed.at_ms << " ms";
}
}  // namespace murvex

namespace murvex::testing {
namespace {

constexpr uint64_t kDeadline = 1000;

struct Arrival {
  uint64_t at_ms;
  std::string bytes;
};

struct ReplyCase {
  const char* name;
  std::vector<Arrival> arrivals;
  int sentinels;
  bool complete;
  TerminalReplies replies;
  std::string typed;
};

void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.name; }

std::string Joined(const std::vector<TimedBytes>& typed) {
  std::string bytes;
  for (const TimedBytes& part : typed) bytes += part.bytes;
  return bytes;
}

// The reads the probe makes while nothing comes, each as long as the reader says it may wait,
// from `now_ms` until the reader has finished or the next read would end at `until_ms`.
void WaitUntil(TerminalReplyReader& reader, uint64_t& now_ms, uint64_t until_ms) {
  // Every empty read moves on to the deadline or releases what was held: a few suffice.
  for (int reads = 0; reads < 100 && !reader.Finished(now_ms); ++reads) {
    const uint64_t woken_ms = now_ms + reader.WaitMs(now_ms);
    if (woken_ms >= until_ms) return;
    now_ms = woken_ms;
    reader.Feed("", now_ms);
  }
}

// Reads the arrivals as the probe does, and after the last until the reader has finished.
// Returns what came once it had finished, which the key decoder reads itself.
std::vector<Arrival> ReadAsTheProbe(TerminalReplyReader& reader,
                                    const std::vector<Arrival>& arrivals) {
  uint64_t now_ms = 0;
  std::vector<Arrival> after;
  for (const Arrival& arrival : arrivals) {
    WaitUntil(reader, now_ms, arrival.at_ms);
    if (reader.Finished(arrival.at_ms)) {
      after.push_back(arrival);
      continue;
    }
    now_ms = arrival.at_ms;
    reader.Feed(arrival.bytes, now_ms);
  }
  WaitUntil(reader, now_ms, UINT64_MAX);
  EXPECT_TRUE(reader.Finished(now_ms)) << "still reading at " << now_ms << " ms";
  return after;
}

TerminalReplies Replies(bool kitty, std::optional<std::string> version,
                        std::optional<PixelSize> sixel, std::optional<PixelSize> cell,
                        std::optional<PixelSize> area, std::vector<std::vector<int>> da1,
                        std::optional<bool> direct_color = {}) {
  return TerminalReplies{.kitty_graphics = kitty,
                         .version = std::move(version),
                         .sixel_geometry = sixel,
                         .cell_size = cell,
                         .text_area = area,
                         .primary_attributes = std::move(da1),
                         .direct_color = direct_color};
}

const std::string kKittyOk = "\x1b_Gi=31;OK\x1b\\";
const std::string kKittyVersion = "\x1bP>|kitty(0.26.5)\x1b\\";
const std::string kCell = "\x1b[6;20;9t";
const std::string kArea = "\x1b[4;960;720t";
const std::string kSixel = "\x1b[?2;0;1000;1000S";
const std::string kDa1 = "\x1b[?62;c";
const TerminalReplies kDa1Only = Replies(false, {}, {}, {}, {}, {{62}});

const ReplyCase kCases[] = {
    {"Kitty",
     {{5, kKittyOk + kKittyVersion + kCell + kArea + "\x1b[?62;c"}},
     1,
     true,
     Replies(true, "kitty(0.26.5)", {}, PixelSize{9, 20}, PixelSize{720, 960}, {{62}}),
     ""},
    {"XtermVt340",
     {{3, "\x1bP>|XTerm(379)\x1b\\" + kSixel + kCell + kArea + "\x1b[?63;1;2;4;6;9;15;22c"}},
     1,
     true,
     Replies(false, "XTerm(379)", PixelSize{1000, 1000}, PixelSize{9, 20}, PixelSize{720, 960},
             {{63, 1, 2, 4, 6, 9, 15, 22}}),
     ""},
    {"Silence", {}, 1, false, {}, ""},
    // The colours set, as the terminal reports them after a 24-bit background was set.
    {"DirectColourKeptWithSemicolons",
     {{1, "\x1bP1$r0;48;2;1;2;3m\x1b\\\x1b[?62;c"}},
     1,
     true,
     Replies(false, {}, {}, {}, {}, {{62}}, true),
     ""},
    {"DirectColourKeptWithColons",
     {{1, "\x1bP1$r48:2::1:2:3m\x1b\\\x1b[?65;1c"}},
     1,
     true,
     Replies(false, {}, {}, {}, {}, {{65, 1}}, true),
     ""},
    {"DirectColourTurnedIntoAPaletteEntry",
     {{1, "\x1bP1$r0;48;5;16m\x1b\\\x1b[?62;c"}},
     1,
     true,
     Replies(false, {}, {}, {}, {}, {{62}}, false),
     ""},
    {"ColourQuestionNotUnderstood",
     {{1, "\x1bP0$r\x1b\\\x1b[?62;c"}},
     1,
     true,
     Replies(false, {}, {}, {}, {}, {{62}}, false),
     ""},
    {"OnlyDa1", {{1, "\x1b[?64;1;2c"}}, 1, true, Replies(false, {}, {}, {}, {}, {{64, 1, 2}}), ""},
    {"ReplyAfterTheDeadlineIsNotRead", {{kDeadline, kKittyOk + "\x1b[?62;c"}}, 1, false, {}, ""},
    {"SplitAcrossReadsByteByByte",
     {{1, "\x1b"},
      {2, "_Gi=31;O"},
      {3, "K\x1b"},
      {4, "\\\x1b[6;1"},
      {5, "3;6t\x1b["},
      {6, "?6"},
      {7, "2;c"}},
     1,
     true,
     Replies(true, {}, {}, PixelSize{6, 13}, {}, {{62}}),
     ""},
    {"KittyErrorIsNoOk",
     {{1, "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;c"}},
     1,
     true,
     Replies(false, {}, {}, {}, {}, {{62}}),
     ""},
    {"SixelGeometryFailureIsUnknown",
     {{1, "\x1b[?2;3;0;0S\x1b[?63;4c"}},
     1,
     true,
     Replies(false, {}, {}, {}, {}, {{63, 4}}),
     ""},
    {"KeysTypedMeanwhileAndCursorKeysAreKept",
     {{1, "q\x1b[A"}, {2, "\x1b[?1;2c"}, {3, "zz"}},
     1,
     true,
     Replies(false, {}, {}, {}, {}, {{1, 2}}),
     "q\x1b[A"},
    {"BytesAfterTheSentinelInTheSameReadAreTyped",
     {{1, "\x1b[?1;2cxy"}},
     1,
     true,
     Replies(false, {}, {}, {}, {}, {{1, 2}}),
     "xy"},
    {"GarbageIsTypedAndTheDeadlineEndsIt",
     {{1, std::string("\x01\xff garbage \x1bZ", 13)}},
     1,
     false,
     {},
     std::string("\x01\xff garbage \x1bZ", 13)},
    {"OscEndedByBellAndOtherRepliesAreSwallowed",
     {{1, "\x1b]11;rgb:0000/0000/0000\x07\x1b[>1;10;0c\x1b[?1u\x1b[I\x1b[?62;4c"}},
     1,
     true,
     Replies(false, {}, {}, {}, {}, {{62, 4}}),
     ""},
    {"TmuxThenTheOuterTerminalThroughPassthrough",
     {{1, "\x1b[?1;2c"}, {40, kKittyOk + "\x1b[?62;c"}},
     2,
     true,
     Replies(true, {}, {}, {}, {}, {{1, 2}, {62}}),
     ""},
    {"TmuxWithoutPassthroughOnlyItsOwn",
     {{1, "\x1b[?1;2c"}},
     2,
     false,
     Replies(false, {}, {}, {}, {}, {{1, 2}}),
     ""},
    // Keys pressed as the program starts, just before the DA1: each is handed on as typed. Alt+P,
    // Alt+_ and Alt+] begin what could be a string, which holds the DA1 until its time is up;
    // then both are handed on, and the key decoder drops the DA1 as it would have.
    {"AltXBeforeTheDa1", {{1, "\x1bX"}, {6, kDa1}}, 1, true, kDa1Only, "\x1bX"},
    {"AltCaretBeforeTheDa1", {{1, "\x1b^"}, {6, kDa1}}, 1, true, kDa1Only, "\x1b^"},
    {"AltPBeforeTheDa1", {{1, "\x1bP"}, {6, kDa1}}, 1, true, kDa1Only, "\x1bP" + kDa1},
    {"AltUnderscoreBeforeTheDa1", {{1, "\x1b_"}, {6, kDa1}}, 1, true, kDa1Only, "\x1b_" + kDa1},
    {"AltBracketBeforeTheDa1", {{1, "\x1b]"}, {6, kDa1}}, 1, true, kDa1Only, "\x1b]" + kDa1},
    {"CsiOneUBeforeTheDa1", {{1, "\x1b[1u"}, {6, kDa1}}, 1, true, kDa1Only, "\x1b[1u"},
    {"CsiTwoDollarYBeforeTheDa1", {{1, "\x1b[2$y"}, {6, kDa1}}, 1, true, kDa1Only, "\x1b[2$y"},
    {"Da1Alone", {{6, kDa1}}, 1, true, kDa1Only, ""},
    // A reply that cuts a key's sequence short is handed on with it, so that the key decoder
    // cuts it short the same way.
    {"Da1CuttingAnEscShort",
     {{1, "\x1b"}, {6, kDa1 + "[A"}},
     1,
     true,
     kDa1Only,
     "\x1b" + kDa1 + "[A"},
    {"Da1CuttingACharacterShort",
     {{1, "\xc3"}, {6, kDa1 + "\xa9"}},
     1,
     true,
     kDa1Only,
     "\xc3" + kDa1 + "\xa9"},
};

class TerminalReplyCases : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(TerminalReplyCases, ReadsWhatTheTerminalSaid) {
  const ReplyCase& c = GetParam();
  TerminalReplyReader reader(kDeadline, c.sentinels);
  ReadAsTheProbe(reader, c.arrivals);
  EXPECT_EQ(reader.Complete(), c.complete);
  const TerminalReplies& got = reader.Replies();
  EXPECT_EQ(got.kitty_graphics, c.replies.kitty_graphics);
  EXPECT_EQ(got.version, c.replies.version);
  EXPECT_EQ(got.sixel_geometry, c.replies.sixel_geometry);
  EXPECT_EQ(got.cell_size, c.replies.cell_size);
  EXPECT_EQ(got.text_area, c.replies.text_area);
  EXPECT_EQ(got.primary_attributes, c.replies.primary_attributes);
  EXPECT_EQ(got.direct_color, c.replies.direct_color);
  EXPECT_EQ(Joined(reader.TakeTyped()), c.typed);
}

// A reply may arrive in any number of reads: byte by byte it reads the same.
TEST_P(TerminalReplyCases, ReadsTheSameByteByByte) {
  const ReplyCase& c = GetParam();
  TerminalReplyReader whole(kDeadline, c.sentinels);
  TerminalReplyReader bytes(kDeadline, c.sentinels);
  // Bytes read after the last sentinel, in the read that brought it, are typed; byte by byte
  // they are never read here, and the caller gives them to the key decoder instead.
  std::string not_read;
  uint64_t now_ms = 0;
  for (const Arrival& arrival : c.arrivals) {
    const bool complete_before = bytes.Complete();
    whole.Feed(arrival.bytes, arrival.at_ms);
    for (char byte : arrival.bytes) {
      if (!bytes.Complete()) {
        bytes.Feed(std::string_view(&byte, 1), arrival.at_ms);
      } else if (!complete_before) {
        not_read += byte;
      }
    }
    now_ms = arrival.at_ms;
  }
  uint64_t bytes_now_ms = now_ms;
  WaitUntil(whole, now_ms, UINT64_MAX);
  WaitUntil(bytes, bytes_now_ms, UINT64_MAX);
  EXPECT_EQ(bytes.Complete(), whole.Complete());
  EXPECT_EQ(bytes.Replies().kitty_graphics, whole.Replies().kitty_graphics);
  EXPECT_EQ(bytes.Replies().version, whole.Replies().version);
  EXPECT_EQ(bytes.Replies().cell_size, whole.Replies().cell_size);
  EXPECT_EQ(bytes.Replies().primary_attributes, whole.Replies().primary_attributes);
  EXPECT_EQ(Joined(bytes.TakeTyped()) + not_read, Joined(whole.TakeTyped()));
}

// Both ways of reading the input give the same keys: the key decoder reading all of it, and the
// key decoder reading what the reader handed on, then what came after it had finished.
TEST_P(TerminalReplyCases, HandsOnTheKeysTheDecoderGives) {
  const ReplyCase& c = GetParam();
  KeyDecoder alone;
  std::string keys_alone;
  for (const Arrival& arrival : c.arrivals) keys_alone += alone.Feed(arrival.bytes, arrival.at_ms);
  keys_alone += alone.Flush();

  TerminalReplyReader reader(kDeadline, c.sentinels);
  const std::vector<Arrival> after = ReadAsTheProbe(reader, c.arrivals);
  KeyDecoder decoder;
  std::string keys;
  for (const TimedBytes& typed : reader.TakeTyped()) keys += decoder.Feed(typed.bytes, typed.at_ms);
  for (const Arrival& arrival : after) keys += decoder.Feed(arrival.bytes, arrival.at_ms);
  keys += decoder.Flush();
  EXPECT_EQ(::testing::PrintToString(keys), ::testing::PrintToString(keys_alone));
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalReplyCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Typed bytes keep the time each came, so that the key decoder still tells a lone Esc from a
// sequence; a sequence that was no reply keeps the times of its parts.
TEST(TerminalReplyReader, TypedBytesKeepWhenTheyCame) {
  TerminalReplyReader reader(kDeadline, 1);
  reader.Feed("a\x1b", 10);
  reader.Feed("[A", 300);
  reader.Feed("\x1b[6;20;9t\x1bx\x1b[?62;c\x1bP", 400);
  reader.Feed(">|", 500);
  EXPECT_EQ(reader.TakeTyped(),
            (std::vector<TimedBytes>{{"a\x1b", 10}, {"[A", 300}, {"\x1bx\x1bP", 400}}))
      << "nothing is read after the sentinel";
  EXPECT_EQ(reader.TakeTyped(), std::vector<TimedBytes>{}) << "taken once";

  TerminalReplyReader cut(kDeadline, 1);
  cut.Feed("\x1bP>", 10);
  cut.Feed("|half", 20);
  EXPECT_EQ(cut.TakeTyped(), std::vector<TimedBytes>{})
      << "a reply cut off by the deadline is no key either";
}

// The reader of the next questions reads on from what the last still held, so that the keys come
// out as the key decoder reads them: here an Esc cut short by the next DA1, then '[' and 'A'
// after the probe. Read afresh, the DA1 would be taken out and the three keys read as Up.
TEST(TerminalReplyReader, TheNextReaderReadsOnFromWhatTheLastHeld) {
  struct Case {
    const char* name;
    bool continued;
    std::string keys;
  };
  for (const Case& c :
       {Case{"continued", true, "\x1b[A"}, Case{"afresh", false, std::string("\0H", 2)}}) {
    TerminalReplyReader first(kDeadline, 1);
    first.Feed("\x1b[?1c\x1b", 10);
    ASSERT_TRUE(first.Complete());
    TerminalReplyReader next(kDeadline, 1);
    if (c.continued) next.ContinueFrom(first);
    std::vector<TimedBytes> typed = first.TakeTyped();
    next.Feed("\x1b[?62;c", 12);
    ASSERT_TRUE(next.Complete());
    for (TimedBytes& bytes : next.TakeTyped()) typed.push_back(std::move(bytes));
    KeyDecoder decoder;
    std::string keys;
    for (const TimedBytes& bytes : typed) keys += decoder.Feed(bytes.bytes, bytes.at_ms);
    keys += decoder.Feed("[A", 15);
    keys += decoder.Flush();
    EXPECT_EQ(::testing::PrintToString(keys), ::testing::PrintToString(c.keys)) << c.name;
  }
}

TEST(TerminalReplyReader, WaitsNoLongerThanTheDeadline) {
  TerminalReplyReader reader(kDeadline, 1);
  EXPECT_EQ(reader.WaitMs(0), 1000);
  EXPECT_EQ(reader.WaitMs(999), 1);
  EXPECT_EQ(reader.WaitMs(1000), 0);
  reader.Feed("\x1b[?1c", 10);
  EXPECT_EQ(reader.WaitMs(10), 0);
}

// Replies past their bound, or cut short, while the DA1 is awaited: dropped whole, never typed,
// and the DA1 after them still counts; keys typed around them are still keys.
TEST(TerminalReplyReader, RepliesPastTheirBoundAreDroppedNotTyped) {
  struct Case {
    const char* name;
    std::string before;  // what the terminal sends before its DA1
    std::optional<std::string> version;
    std::string typed;
  };
  const std::string filler(5000, 'x');
  const Case cases[] = {
      {"VersionJustWithinTheBound", "\x1bP>|" + std::string(kLongestReply - 6, 'x') + "\x1b\\",
       std::string(kLongestReply - 6, 'x'), ""},
      {"VersionJustPastTheBound", "\x1bP>|" + std::string(kLongestReply - 5, 'x') + "\x1b\\",
       std::nullopt, ""},
      {"DcsOf5000Bytes", "\x1bP" + filler + "\x1b\\", std::nullopt, ""},
      {"DecrqssOf20KB", "\x1bP1$r" + std::string(20000, '1') + "m\x1b\\", std::nullopt, ""},
      {"DcsEndedByBel", "\x1bP" + filler + "\x07", std::nullopt, ""},
      {"VersionWithoutTerminator", "\x1bP>|xterm(1)", std::nullopt, ""},
      {"EndlessControlSequence", "\x1b[" + std::string(100000, '1'), std::nullopt, ""},
      {"WindowReportOfHugeNumbers", "\x1b[6;99999999999999;99999999999999t", std::nullopt, ""},
      {"KeysAroundALongReply", "q\x1bP" + filler + "\x1b\\w", std::nullopt, "qw"},
      {"KeyAfterAnEndlessSequence", "\x1b[" + std::string(100, '1') + "\x03", std::nullopt, "\x03"},
  };
  for (const Case& c : cases) {
    TerminalReplyReader reader(kDeadline, 1);
    reader.Feed(c.before + "\x1b[?1c", 1);
    EXPECT_TRUE(reader.Complete()) << c.name;
    EXPECT_EQ(reader.Replies().version, c.version) << c.name;
    EXPECT_EQ(Joined(reader.TakeTyped()), c.typed) << c.name;
  }
}

// A reply begun and never ended, with no DA1 after it: dropped at the deadline, not typed.
TEST(TerminalReplyReader, AReplyUnendedAtTheDeadlineIsDropped) {
  for (const std::string& begun : {std::string("\x1bP>|xterm(1)"), std::string("\x1b[?62;"),
                                   "\x1b]11;rgb:" + std::string(100, '0')}) {
    TerminalReplyReader reader(kDeadline, 1);
    reader.Feed(begun, 1);
    EXPECT_FALSE(reader.Finished(kDeadline - 1));
    EXPECT_TRUE(reader.Finished(kDeadline));
    EXPECT_EQ(Joined(reader.TakeTyped()), "") << ::testing::PrintToString(begun);
  }
}

}  // namespace
}  // namespace murvex::testing
