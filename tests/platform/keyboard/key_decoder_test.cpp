/*
 * Plays bytes to a KeyDecoder at made-up times and compares the PC characters that come out. Most
 * tests are table rows: Decode feeds a row's arrivals to a fresh decoder, moves the clock on to
 * the row's end time and joins all the output. Because a lone Esc, a cut sequence and a cut UTF-8
 * character are told apart from whole ones by time alone, the moments of the ticks matter as much
 * as the bytes. A focus report travels beside the characters, as a flag that is taken once. The
 * tests at the end call the decoder directly to check its deadlines and Flush.
 */
#include "platform/keyboard/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace murvex::testing {
namespace {

// One read from the terminal: bytes that reach the decoder together, in a single Feed. A sequence
// split over two reads is written as two of these.
struct Arrival {
  // Milliseconds on the test's own clock, which starts at 0 and moves only by the numbers in the
  // table, so no test sleeps.
  uint64_t at_ms;
  // May hold a NUL, but a plain literal would end at it; such a case has to build its string with
  // a length, as NulIsCtrlAt does.
  std::string bytes;
};

// One row of a table. The rows are filled by position, so the order of the fields is part of their
// meaning: a fourth value is the end time, and a row that expects a focus report has to spell out
// the 1000 before its true.
struct DecoderCase {
  // Becomes part of the test's name through CaseName, so it may hold only letters, digits and
  // underscores and must be unique within its table. Two tables may share a name, as Utf8 and
  // Timing do with SplitWithinTimeout, since the table's own name comes first.
  const char* name;
  // Listed in order of time: Decode hands each time to the decoder as the current one.
  std::vector<Arrival> arrivals;
  // The joined output of the whole run, both what Feed returns at once and what a Tick releases
  // later. It does not show which call a character came from; a row that cares about that sets an
  // early end time and expects nothing yet.
  std::string expected;
  uint64_t end_ms = 1000;       // when the test stops looking; later than every timeout unless set
  bool focus_regained = false;  // the terminal reported that it has the focus again
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DecoderCase& c, std::ostream* out) { *out << c.name; }

// The PC's two characters for an extended key.
std::string Scan(int code) { return std::string(1, '\0') + static_cast<char>(code); }

// Runs one row through a decoder of its own, so nothing held in one case can leak into the next.
// Returns the characters and sets focus_regained if the decoder reported focus after any of the
// arrivals.
std::string Decode(const DecoderCase& c, bool& focus_regained) {
  KeyDecoder decoder;
  std::string out;
  focus_regained = false;
  for (const Arrival& arrival : c.arrivals) {
    // The clock moves before the new bytes go in, so that held bytes whose time is up come out
    // first and cannot join them. With "[" held after an Esc at 0 and "A" arriving at 100, this
    // releases Esc and "[", and the "A" is then a letter; with Feed first, the three could pass
    // for the Up key.
    out += decoder.Tick(arrival.at_ms);
    out += decoder.Feed(arrival.bytes, arrival.at_ms);
    // The call stands left of the || so that it is made after every arrival. The other way round,
    // a first report would short-circuit the later calls, and a second one would stay untaken and
    // fail the check below.
    focus_regained = decoder.TakeFocusRegained() || focus_regained;
  }
  // Releases what is still held and due at the end of the case. Rows that end at 10 or 150 stop
  // before that moment, to show that the bytes are being kept back and not lost.
  out += decoder.Tick(c.end_ms);
  // The loop has already taken the flag after the last Feed, so a report here means that taking it
  // did not clear it, or that the passing of time alone raised one.
  EXPECT_FALSE(decoder.TakeFocusRegained()) << "reported once";
  return out;
}

// Shows the characters one by one, so that a wrong scan code is readable in a failure.
std::string Show(const std::string& keys) {
  std::string out;
  // Unsigned, so that 0x82 reads as 130 and not as a negative number where char is signed. The NUL
  // of an extended key shows as 0: Up is "0 72".
  for (unsigned char c : keys) {
    if (!out.empty()) out += ' ';
    out += std::to_string(c);
  }
  return out;
}

// Holds no state of its own; it only ties the tables below to the one test body, which runs once
// for each row.
class KeyDecoderTable : public ::testing::TestWithParam<DecoderCase> {};

TEST_P(KeyDecoderTable, DeliversThePcCharacters) {
  const DecoderCase& c = GetParam();
  bool focus_regained = false;
  // Decode has to run before the next check, since it fills in focus_regained. Comparing both
  // sides through Show keeps a failure readable even for NUL and control codes.
  EXPECT_EQ(Show(Decode(c, focus_regained)), Show(c.expected));
  EXPECT_EQ(focus_regained, c.focus_regained);
}

std::string CaseName(const ::testing::TestParamInfo<DecoderCase>& info) { return info.param.name; }

// A string of its own, so that + joins it to what follows. Written in one literal, "\x1b" before a
// letter such as "a" would be read as a longer hex number. kSt, kProbeAnswer and kDa1 are built
// from it at start-up in order of definition, so it must stay above them.
const std::string kEsc = "\x1b";

// A NUL cannot pass through as itself, because it is the first half of every extended key: Ctrl+@
// therefore comes out as NUL and 3. The delete byte 0x7f turns into 0x08, while Enter and Ctrl+C
// keep their codes.
INSTANTIATE_TEST_SUITE_P(PlainBytes, KeyDecoderTable,
                         ::testing::ValuesIn(std::vector<DecoderCase>{
                             {"Letters", {{0, "ab"}}, "ab"},
                             {"EnterIsCarriageReturn", {{0, "\r"}}, "\r"},
                             {"CtrlCIsAKey", {{0, "\x03"}}, "\x03"},
                             {"DeleteByteIsBackspace", {{0, "\x7f"}}, "\x08"},
                             {"NulIsCtrlAt", {{0, std::string(1, '\0')}}, Scan(3)},
                         }),
                         CaseName);

// A character typed is one key: its UTF-8 bytes become the PC's code for it, or the stand-in.
INSTANTIATE_TEST_SUITE_P(
    Utf8, KeyDecoderTable,
    ::testing::ValuesIn(std::vector<DecoderCase>{
        {"TwoBytesAreOneKey", {{0, "\xc3\xa9"}}, "\x82"},         // é
        {"ThreeBytes", {{0, "\xe2\x96\x91"}}, "\xb0"},            // ░
        {"SymbolOfAControlCode", {{0, "\xe2\x98\xba"}}, "\x01"},  // ☺
        {"NoBreakSpace", {{0, "\xc2\xa0"}}, "\xff"},
        {"NotInThePcSet", {{0, "\xe2\x82\xac"}}, "?"},  // €
        {"FourBytesNotInThePcSet", {{0, "\xf0\x9f\x98\x80"}}, "?"},
        {"Word", {{0, "caf\xc3\xa9!"}}, "caf\x82!"},
        {"SplitWithinTimeout", {{0, "\xe2"}, {10, "\x96"}, {20, "\x91"}}, "\xb0"},
        {"HeldBeforeTimeout", {{0, "\xc3"}}, "", 10},
        {"CutShortIsOneStandIn", {{0, "\xe2\x96"}}, "?"},
        {"SplitAfterTimeout", {{0, "\xc3"}, {100, "\xa9"}}, "??"},
        {"CutByPlainByte", {{0, "\xc3!"}}, "?!"},
        {"CutByNextCharacter", {{0, "\xe2\x96\xc3\xa9"}}, "?\x82"},
        {"CutByEsc", {{0, "\xc3" + kEsc + "[A"}}, "?" + Scan(72)},
        {"LoneContinuationByte", {{0, "\xa9"}}, "?"},
        {"NeverALeadByte", {{0, "\xff\xfe."}}, "??."},
        {"OverlongTwoBytes", {{0, "\xc0\xaf"}}, "??"},
        {"OverlongThreeBytes", {{0, "\xe0\x80\xaf"}}, "???"},
        {"Surrogate", {{0, "\xed\xa0\x80"}}, "???"},
        {"BeyondUnicode", {{0, "\xf4\x90\x80\x80"}}, "????"},
        {"LastCodePoint", {{0, "\xf4\x8f\xbf\xbf"}}, "?"},
        {"AfterAKey", {{0, kEsc + "[A\xc3\xa9"}}, Scan(72) + "\x82"},
    }),
    CaseName);

// An Esc may be a key or the start of a sequence, so it is held until the next byte or the timeout
// decides. A letter straight after it does not make an Alt code: both come out as typed. A second
// Esc settles the first as a key and may itself begin a sequence, as in EscBeforeASequence.
INSTANTIATE_TEST_SUITE_P(Escape, KeyDecoderTable,
                         ::testing::ValuesIn(std::vector<DecoderCase>{
                             {"LoneEscAfterTimeout", {{0, kEsc}}, kEsc},
                             {"LoneEscStillHeldBeforeTimeout", {{0, kEsc}}, "", 10},
                             {"EscThenLetterLater", {{0, kEsc}, {100, "a"}}, kEsc + "a"},
                             {"EscThenLetterAtOnceIsTwoKeys", {{0, kEsc + "x"}}, kEsc + "x"},
                             {"TwoEscs", {{0, kEsc + kEsc}}, kEsc + kEsc},
                             {"EscBeforeASequence", {{0, kEsc + kEsc + "[A"}}, kEsc + Scan(72)},
                         }),
                         CaseName);

// Terminals send different bytes for the same key, and all forms must end in one scan code. Home
// arrives as "[H", "OH", "[1~" or "[7~" after the Esc, and each gives 71.
INSTANTIATE_TEST_SUITE_P(CursorKeys, KeyDecoderTable,
                         ::testing::ValuesIn(std::vector<DecoderCase>{
                             {"CsiUp", {{0, kEsc + "[A"}}, Scan(72)},
                             {"CsiDown", {{0, kEsc + "[B"}}, Scan(80)},
                             {"CsiRight", {{0, kEsc + "[C"}}, Scan(77)},
                             {"CsiLeft", {{0, kEsc + "[D"}}, Scan(75)},
                             {"CsiHome", {{0, kEsc + "[H"}}, Scan(71)},
                             {"CsiEnd", {{0, kEsc + "[F"}}, Scan(79)},
                             {"Ss3Up", {{0, kEsc + "OA"}}, Scan(72)},
                             {"Ss3Down", {{0, kEsc + "OB"}}, Scan(80)},
                             {"Ss3Right", {{0, kEsc + "OC"}}, Scan(77)},
                             {"Ss3Left", {{0, kEsc + "OD"}}, Scan(75)},
                             {"Ss3Home", {{0, kEsc + "OH"}}, Scan(71)},
                             {"Ss3End", {{0, kEsc + "OF"}}, Scan(79)},
                             {"Vt220Home", {{0, kEsc + "[1~"}}, Scan(71)},
                             {"Vt220Insert", {{0, kEsc + "[2~"}}, Scan(82)},
                             {"Vt220Delete", {{0, kEsc + "[3~"}}, Scan(83)},
                             {"Vt220End", {{0, kEsc + "[4~"}}, Scan(79)},
                             {"Vt220PgUp", {{0, kEsc + "[5~"}}, Scan(73)},
                             {"Vt220PgDn", {{0, kEsc + "[6~"}}, Scan(81)},
                             {"RxvtHome", {{0, kEsc + "[7~"}}, Scan(71)},
                             {"RxvtEnd", {{0, kEsc + "[8~"}}, Scan(79)},
                             {"ShiftTab", {{0, kEsc + "[Z"}}, Scan(15)},
                         }),
                         CaseName);

// F1 to F10 run from 59 to 68, but F11 and F12 are 133 and 134, so they cannot be reached by
// counting on. The numbers before "~" have gaps as well: 15 is F5 and 17 is F6, 21 is F10 and 23
// is F11.
INSTANTIATE_TEST_SUITE_P(FunctionKeys, KeyDecoderTable,
                         ::testing::ValuesIn(std::vector<DecoderCase>{
                             {"LinuxF1", {{0, kEsc + "[[A"}}, Scan(59)},
                             {"LinuxF3", {{0, kEsc + "[[C"}}, Scan(61)},
                             {"LinuxF5", {{0, kEsc + "[[E"}}, Scan(63)},
                             {"Ss3F1", {{0, kEsc + "OP"}}, Scan(59)},
                             {"Ss3F2", {{0, kEsc + "OQ"}}, Scan(60)},
                             {"Ss3F3", {{0, kEsc + "OR"}}, Scan(61)},
                             {"Ss3F4", {{0, kEsc + "OS"}}, Scan(62)},
                             {"VtF1", {{0, kEsc + "[11~"}}, Scan(59)},
                             {"VtF4", {{0, kEsc + "[14~"}}, Scan(62)},
                             {"VtF5", {{0, kEsc + "[15~"}}, Scan(63)},
                             {"VtF6", {{0, kEsc + "[17~"}}, Scan(64)},
                             {"VtF10", {{0, kEsc + "[21~"}}, Scan(68)},
                             {"VtF11", {{0, kEsc + "[23~"}}, Scan(133)},
                             {"VtF12", {{0, kEsc + "[24~"}}, Scan(134)},
                         }),
                         CaseName);

// The modifier parameter is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Meta 8. So 6 is Ctrl
// with Shift and counts as Ctrl, 7 is Ctrl with Alt and counts as Alt, and 9 is Meta, taken as
// Alt. F1 becomes 84, 94 or 104 with Shift, Ctrl or Alt, and F10 lies 9 above each. Shift with an
// arrow keeps the plain code. The rxvt forms carry no number but mark the modifier in the last
// byte: "$" for Shift, "^" for Ctrl, or a small letter.
INSTANTIATE_TEST_SUITE_P(Modifiers, KeyDecoderTable,
                         ::testing::ValuesIn(std::vector<DecoderCase>{
                             {"CtrlLeft", {{0, kEsc + "[1;5D"}}, Scan(115)},
                             {"CtrlRight", {{0, kEsc + "[1;5C"}}, Scan(116)},
                             {"CtrlEnd", {{0, kEsc + "[1;5F"}}, Scan(117)},
                             {"CtrlPgDn", {{0, kEsc + "[6;5~"}}, Scan(118)},
                             {"CtrlHome", {{0, kEsc + "[1;5H"}}, Scan(119)},
                             {"CtrlPgUp", {{0, kEsc + "[5;5~"}}, Scan(132)},
                             {"CtrlUp", {{0, kEsc + "[1;5A"}}, Scan(141)},
                             {"CtrlDown", {{0, kEsc + "[1;5B"}}, Scan(145)},
                             {"ShiftUpKeepsItsCode", {{0, kEsc + "[1;2A"}}, Scan(72)},
                             {"ShiftF1", {{0, kEsc + "[1;2P"}}, Scan(84)},
                             {"ShiftF5", {{0, kEsc + "[15;2~"}}, Scan(88)},
                             {"ShiftF10", {{0, kEsc + "[21;2~"}}, Scan(93)},
                             {"CtrlF1", {{0, kEsc + "[1;5P"}}, Scan(94)},
                             {"CtrlF10", {{0, kEsc + "[21;5~"}}, Scan(103)},
                             {"AltF1", {{0, kEsc + "[1;3P"}}, Scan(104)},
                             {"AltF10", {{0, kEsc + "[21;3~"}}, Scan(113)},
                             {"MetaCountsAsAlt", {{0, kEsc + "[21;9~"}}, Scan(113)},
                             {"CtrlShiftIsCtrl", {{0, kEsc + "[1;6A"}}, Scan(141)},
                             {"CtrlAltIsAlt", {{0, kEsc + "[1;7A"}}, Scan(152)},
                             {"ShiftF11", {{0, kEsc + "[23;2~"}}, Scan(135)},
                             {"CtrlF12", {{0, kEsc + "[24;5~"}}, Scan(138)},
                             {"EmptyFirstParameter", {{0, kEsc + "[;5A"}}, Scan(141)},
                             {"Ss3WithModifier", {{0, kEsc + "O5A"}}, Scan(141)},
                             {"Ss3ShiftF1", {{0, kEsc + "O2P"}}, Scan(84)},
                             {"RxvtCtrlInsert", {{0, kEsc + "[2^"}}, Scan(146)},
                             {"RxvtShiftF1", {{0, kEsc + "[11$"}}, Scan(84)},
                             {"RxvtShiftUp", {{0, kEsc + "[a"}}, Scan(72)},
                             {"RxvtCtrlUp", {{0, kEsc + "Oa"}}, Scan(141)},
                             {"RxvtCtrlLeft", {{0, kEsc + "Od"}}, Scan(115)},
                         }),
                         CaseName);

// Nothing the decoder does not know is lost or held for long: it comes out as it came.
INSTANTIATE_TEST_SUITE_P(
    NotUnderstood, KeyDecoderTable,
    ::testing::ValuesIn(std::vector<DecoderCase>{
        {"UnknownNumber", {{0, kEsc + "[99~"}}, kEsc + "[99~"},
        {"ModifierOutOfRange", {{0, kEsc + "[1;99A"}}, kEsc + "[1;99A"},
        {"ZeroModifier", {{0, kEsc + "[1;0A"}}, kEsc + "[1;0A"},
        {"LetterWithOtherParameter", {{0, kEsc + "[5A"}}, kEsc + "[5A"},
        {"BracketedPaste",
         {{0, kEsc + "[200~hi" + kEsc + "[201~"}},
         kEsc + "[200~hi" + kEsc + "[201~"},
        {"UnknownSs3", {{0, kEsc + "Ox"}}, kEsc + "Ox"},
        {"LinuxFormOutOfRange", {{0, kEsc + "[[F"}}, kEsc + "[[F"},
        {"CutByControlByte", {{0, kEsc + "[1\x03"}}, kEsc + "[1\x03"},
        {"CutByEsc", {{0, kEsc + "[" + kEsc + "[A"}}, kEsc + "[" + Scan(72)},
        {"TooLong", {{0, kEsc + "[11111111111111111111A"}}, kEsc + "[11111111111111111111A"},
        {"HalfSequenceTimesOut", {{0, kEsc + "[1;5"}}, kEsc + "[1;5"},
    }),
    CaseName);

// Ends a string reply. It is two bytes, so a read can stop between them; the Esc alone must not
// end the string. Outside a string the same two bytes are simply two keys, as
// EscBackslashIsTwoKeys shows.
const std::string kSt = kEsc + "\\";
// What Debian's terminals answer to the pixel probe: kitty's graphics query, XTVERSION,
// XTSMGRAPHICS, the cell and text-area sizes in pixels, and DA1.
const std::string kProbeAnswer = kEsc + "_Gi=31;OK" + kSt + kEsc + "P>|kitty(0.26.5)" + kSt + kEsc +
                                 "[?2;0;1000;1000S" + kEsc + "[6;20;10t" + kEsc + "[4;700;1280t" +
                                 kEsc + "[?62;c";

// A terminal's answers to queries are never keys, whenever they come.
INSTANTIATE_TEST_SUITE_P(
    Replies, KeyDecoderTable,
    ::testing::ValuesIn(std::vector<DecoderCase>{
        {"Da1Xterm", {{0, kEsc + "[?64;1;2;6;9;15;16;17;18;21;22;28c"}}, ""},
        {"Da1Vt340", {{0, kEsc + "[?63;1;2;4;6;9;15;22c"}}, ""},
        {"Da1Tmux", {{0, kEsc + "[?1;2c"}}, ""},
        {"Da2", {{0, kEsc + "[>41;379;0c"}}, ""},
        {"CellSize", {{0, kEsc + "[6;20;10t"}}, ""},
        {"TextAreaSize", {{0, kEsc + "[4;700;1280t"}}, ""},
        {"HugeTextAreaSize", {{0, kEsc + "[4;100000;100000t"}}, ""},
        {"GraphicsAttributes", {{0, kEsc + "[?2;0;1000;1000S"}}, ""},
        {"KeyboardFlags", {{0, kEsc + "[?0u"}}, ""},
        {"ModeReport", {{0, kEsc + "[?1004;1$y"}}, ""},
        {"FocusIn", {{0, kEsc + "[I"}}, "", 1000, true},
        {"FocusOut", {{0, kEsc + "[O"}}, ""},
        {"FocusOutThenInAmongKeys", {{0, "a" + kEsc + "[O"}, {50, kEsc + "[Ib"}}, "ab", 1000, true},
        {"FocusInSplitAcrossReads", {{0, kEsc + "["}, {10, "I"}}, "", 1000, true},
        // Typed slowly, the same bytes are Esc, '[' and 'I': no report.
        {"FocusInBytesTypedSlowly", {{0, kEsc}, {100, "[I"}}, kEsc + "[I"},
        {"ShiftTabIsNoFocus", {{0, kEsc + "[Z"}}, Scan(15)},
        {"XtversionDcs", {{0, kEsc + "P>|XTerm(379)" + kSt}}, ""},
        {"SettingDcs", {{0, kEsc + "P1$r0m" + kSt}}, ""},
        {"KittyOkApc", {{0, kEsc + "_Gi=31;OK" + kSt}}, ""},
        {"KittyErrorApc", {{0, kEsc + "_Gi=31;ENOENT:file not found" + kSt}}, ""},
        {"OscEndedByBel", {{0, kEsc + "]11;rgb:0000/0000/0000\x07"}}, ""},
        {"OscEndedBySt", {{0, kEsc + "]10;rgb:ffff/ffff/ffff" + kSt}}, ""},
        {"OscHoldingUtf8", {{0, kEsc + "]lcaf\xc3\xa9" + kSt}}, ""},
        {"WholeProbeAnswer", {{0, kProbeAnswer}}, ""},
        {"ProbeAnswerByteByByte",
         [] {
           // The index serves as the arrival time, one byte per millisecond. The 78 bytes of the
           // answer are in by 77 ms, and Decode ticks before each of them, so the decoder has to
           // carry its state across every possible split without letting a piece out as keys.
           std::vector<Arrival> arrivals;
           for (size_t i = 0; i < kProbeAnswer.size(); ++i) {
             arrivals.push_back({i, kProbeAnswer.substr(i, 1)});
           }
           return arrivals;
         }(),
         ""},
        {"StringSplitWithinReplyTimeout", {{0, kEsc + "_Gi=31;"}, {150, "OK" + kSt}}, ""},
        {"CsiSplitWithinReplyTimeout", {{0, kEsc + "[?64;1"}, {100, ";2c"}}, ""},
        {"StStillHeldBeforeItsBackslash", {{0, kEsc + "P>|XTerm(379)" + kEsc}}, "", 150},
        {"BetweenKeys", {{0, "a" + kEsc + "[?62;c" + "b"}}, "ab"},
        {"AfterAKey", {{0, kEsc + "[A" + kEsc + "_Gi=31;OK" + kSt}}, Scan(72)},
        {"BeforeAKey", {{0, kEsc + "P>|XTerm(379)" + kSt + kEsc + "[B"}}, Scan(80)},
        {"LongestStringSwallowed",
         {{0, kEsc + "]" + std::string(kLongestReply - 3, 'x') + "\x07"}},
         ""},
    }),
    CaseName);

// A string begun and never ended was typed: Alt+P, Alt+_ and Alt+] are keys a little late, and
// whatever came after them keeps its meaning.
INSTANTIATE_TEST_SUITE_P(
    UnendedReplies, KeyDecoderTable,
    ::testing::ValuesIn(std::vector<DecoderCase>{
        {"AltP", {{0, kEsc + "P"}}, kEsc + "P"},
        {"AltUnderscore", {{0, kEsc + "_"}}, kEsc + "_"},
        {"AltBracket", {{0, kEsc + "]"}}, kEsc + "]"},
        {"AltPHeldBeforeReplyTimeout", {{0, kEsc + "P"}}, "", 150},
        {"KeysTypedAfterAltBracket",
         {{0, kEsc + "]"}, {50, "x\x7f"}, {100, "\xc3\xa9"}, {120, kEsc + "[A"}},
         kEsc + "]x\x08\x82" + Scan(72)},
        {"ReplyAfterAltBracketStillSwallowed",
         {{0, kEsc + "]"}, {50, kEsc + "[?62;c"}},
         kEsc + "]"},
        {"AltBracketTwiceComesOutAtOnce",
         {{0, kEsc + "]" + kEsc + "]a"}},
         kEsc + "]" + kEsc + "]a"},
        {"CharacterCutShortInsideIt", {{0, kEsc + "]\xc3"}}, kEsc + "]?"},
        {"CsiReplyCutShort", {{0, kEsc + "[?64;1"}}, kEsc + "[?64;1"},
        {"LongerThanTheLongestReply",
         {{0, kEsc + "]" + std::string(kLongestReply - 2, 'x') + "\x07"}},
         kEsc + "]" + std::string(kLongestReply - 2, 'x') + "\x07"},
        {"EscBackslashIsTwoKeys", {{0, kEsc + "\\"}}, kEsc + "\\"},
    }),
    CaseName);

// Keys pressed as the program starts, just before the terminal's DA1 answers the probe: each is
// the key it would be without the answer, and the answer is none.
const std::string kDa1 = kEsc + "[?62;c";
// The answer follows after 5 ms, while the typed bytes may still be held, so the two must not
// merge. Only the "?" marks a reply here: "[1u" without it comes out as typed, though "[?0u" is
// swallowed, and "[2$y" is rxvt's Shift+Insert, 82, followed by a plain "y". Da1Alone shows that
// the answer adds nothing by itself.
INSTANTIATE_TEST_SUITE_P(TypedBeforeTheDa1, KeyDecoderTable,
                         ::testing::ValuesIn(std::vector<DecoderCase>{
                             {"AltX", {{0, kEsc + "X"}, {5, kDa1}}, kEsc + "X"},
                             {"AltCaret", {{0, kEsc + "^"}, {5, kDa1}}, kEsc + "^"},
                             {"AltP", {{0, kEsc + "P"}, {5, kDa1}}, kEsc + "P"},
                             {"AltUnderscore", {{0, kEsc + "_"}, {5, kDa1}}, kEsc + "_"},
                             {"AltBracket", {{0, kEsc + "]"}, {5, kDa1}}, kEsc + "]"},
                             {"CsiOneU", {{0, kEsc + "[1u"}, {5, kDa1}}, kEsc + "[1u"},
                             {"CsiTwoDollarY", {{0, kEsc + "[2$y"}, {5, kDa1}}, Scan(82) + "y"},
                             {"Da1Alone", {{5, kDa1}}, ""},
                         }),
                         CaseName);

// Reads need not line up with keys: one may hold two sequences, or a sequence may take three. In
// SplitInThreeWithinTimeout the pieces come 20 ms apart, and each new one starts the wait afresh.
INSTANTIATE_TEST_SUITE_P(
    Timing, KeyDecoderTable,
    ::testing::ValuesIn(std::vector<DecoderCase>{
        {"TwoKeysInOneRead", {{0, kEsc + "[A" + kEsc + "[B"}}, Scan(72) + Scan(80)},
        {"KeyThenLetter", {{0, kEsc + "[Ax"}}, Scan(72) + "x"},
        {"SplitWithinTimeout", {{0, kEsc + "["}, {10, "A"}}, Scan(72)},
        {"SplitInThreeWithinTimeout", {{0, kEsc}, {20, "[1;"}, {40, "5A"}}, Scan(141)},
        {"SplitAfterTimeout", {{0, kEsc + "["}, {100, "A"}}, kEsc + "[A"},
    }),
    CaseName);

// Uses a timeout of 30 ms to make the sums plain. The Esc at 5 is due at 35; the "[" at 20 moves
// that to 50. The deadline itself counts as expired: a Tick at 49 gives nothing, one at 50 hands
// over both bytes as they came.
TEST(KeyDecoder, HeldSequenceIsDueOneTimeoutAfterItsLastByte) {
  KeyDecoder decoder(30);
  EXPECT_EQ(decoder.Feed(kEsc, 5), "");
  EXPECT_TRUE(decoder.Pending());
  EXPECT_EQ(decoder.DeadlineMs(), 35u);
  EXPECT_EQ(decoder.Feed("[", 20), "");
  EXPECT_EQ(decoder.DeadlineMs(), 50u);
  EXPECT_EQ(decoder.Tick(49), "");
  EXPECT_EQ(decoder.Tick(50), kEsc + "[");
  EXPECT_FALSE(decoder.Pending());
}

// The "?" changes the rule for waiting. Until then the sequence could be a key and is due 30 ms
// after its last byte; from then on it is a reply, due kReplyTimeoutMs after the Esc at 5, however
// many bytes follow. An endless trickle therefore cannot hold back the keys for good.
TEST(KeyDecoder, BegunReplyIsDueAFixedTimeAfterItsEsc) {
  KeyDecoder decoder(30);
  EXPECT_EQ(decoder.Feed(kEsc + "[", 5), "");
  EXPECT_EQ(decoder.DeadlineMs(), 35u) << "could still be a key";
  EXPECT_EQ(decoder.Feed("?6", 20), "");
  EXPECT_EQ(decoder.DeadlineMs(), 5 + kReplyTimeoutMs) << "a reply, timed from its Esc";
  // At 150 the 30 ms since the last byte are long past, yet the new byte still joins the held
  // reply.
  EXPECT_EQ(decoder.Feed("2", 150), "");
  EXPECT_EQ(decoder.DeadlineMs(), 5 + kReplyTimeoutMs) << "later bytes do not extend it";
  EXPECT_EQ(decoder.Tick(5 + kReplyTimeoutMs - 1), "");
  // A reply that never ended is treated as typed, so its bytes come out unchanged and in order.
  EXPECT_EQ(decoder.Tick(5 + kReplyTimeoutMs), kEsc + "[?62");
  EXPECT_FALSE(decoder.Pending());
}

// Flush needs no clock: it empties the decoder at once, whatever the deadline, and a second call
// finds nothing. Sequences come out as their raw bytes.
TEST(KeyDecoder, FlushHandsOverWhatIsHeld) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.Feed(kEsc + "O", 0), "");
  EXPECT_EQ(decoder.Flush(), kEsc + "O");
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(decoder.Flush(), "");
  // Two things are held here, a string begun by Esc "]" and an unfinished sequence inside it. Both
  // must come out, in the order they arrived.
  EXPECT_EQ(decoder.Feed(kEsc + "]" + kEsc + "[1;5", 0), "");
  EXPECT_EQ(decoder.Flush(), kEsc + "]" + kEsc + "[1;5") << "a sequence inside a string as well";
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(decoder.Feed("\xe2\x96", 0), "");
  EXPECT_EQ(decoder.Flush(), "?");
}

}  // namespace
}  // namespace murvex::testing
