// The grammar of terminal input: which bytes are a character, a key's sequence or a reply, and
// which replies can be taken out of the input without changing how the rest is read.
#include "platform/terminal_codes/input_tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace murvex::testing {
namespace {

// Feeds bytes with made-up arrival times to the tokenizer and compares the tokens that come out,
// so that timeouts are tested without any waiting. One parameterized test runs five tables:
// replies that are awaited, characters, key sequences, replies, and replies that arrive amid held
// bytes. Each case gives its arrivals, the tokens expected, and what is still held when the test
// stops looking. Outside the awaited cases the test also checks that no byte is lost, moved or
// given another time. Two plain tests then cover the handing over of held bytes and the joining of
// tokens into timed bytes.
struct Arrival {
  uint64_t at_ms;
  std::string bytes;
};

struct Expected {
  TokenKind kind;
  std::string bytes;
  // Expected true only for replies that can be taken out without changing how the bytes around
  // them are read. A reply that cut something short, or came out of released bytes, keeps false.
  bool separable = false;
};

// Cases are filled by position, so one that awaits replies has to spell out end_ms and incomplete
// before it can set awaiting.
struct TokenizerCase {
  const char* name;
  std::vector<Arrival> arrivals;
  std::vector<Expected> tokens;
  uint64_t end_ms = 1000;       // when the test stops looking; later than every timeout unless set
  std::string incomplete = {};  // what is still held then
  bool awaiting = false;        // replies are awaited (InputTokenizer::AwaitReplies)
};
// Lets GoogleTest name the case in a failure instead of dumping the struct's bytes.
void PrintTo(const TokenizerCase& c, std::ostream* out) { *out << c.name; }

// One token a line, its bytes escaped, so that a failure shows where the grammar went wrong.
std::string Show(TokenKind kind, const std::string& bytes, bool separable) {
  // Indexed by the value of TokenKind, so the names have to follow the order of its enumerators,
  // and a new kind needs a name here.
  const char* names[] = {"character", "key sequence", "reply", "incomplete"};
  return std::string(names[static_cast<int>(kind)]) + " " + ::testing::PrintToString(bytes) +
         (separable ? " separable" : "") + "\n";
}

class InputTokenizerTable : public ::testing::TestWithParam<TokenizerCase> {};

TEST_P(InputTokenizerTable, ReadsTheTokens) {
  const TokenizerCase& c = GetParam();
  InputTokenizer tokenizer;
  // Set before the first byte, since it changes what becomes of a reply: an unfinished one is held
  // without a time limit, and one past its bound is dropped instead of being released as typed.
  tokenizer.AwaitReplies(c.awaiting);
  std::vector<Token> tokens;
  std::string input;
  std::vector<uint64_t> input_ms;
  for (const Arrival& arrival : c.arrivals) {
    // Lets the time run out on what is held before the new bytes are seen. With Esc at 0 ms and
    // "[A" at 40 ms, the Esc is released here as a key of its own, and '[' and 'A' are then plain
    // characters; at 20 ms the three would still join into one sequence.
    tokenizer.Tick(arrival.at_ms, tokens);
    tokenizer.Feed(arrival.bytes, arrival.at_ms, tokens);
    input += arrival.bytes;
    // Notes one time for each byte, not for each arrival, to match the byte-by-byte comparison at
    // the end.
    input_ms.insert(input_ms.end(), arrival.bytes.size(), arrival.at_ms);
  }
  // Moves the clock on with no input. At the default 1000 ms all timeouts have passed; a case that
  // wants to see bytes still held sets an earlier end, such as 29 ms for a lone Esc.
  tokenizer.Tick(c.end_ms, tokens);
  // Takes the held bytes out, which is why nothing may be pending afterwards.
  const Token incomplete = tokenizer.TakeIncomplete();
  EXPECT_FALSE(tokenizer.Pending());

  std::string shown;
  std::string expected;
  // All tokens are joined into one text and compared at once, so a failure shows the whole run of
  // tokens and not just the first that differs.
  for (const Token& token : tokens) shown += Show(token.kind, token.bytes, token.separable);
  for (const Expected& token : c.tokens) expected += Show(token.kind, token.bytes, token.separable);
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(::testing::PrintToString(incomplete.bytes), ::testing::PrintToString(c.incomplete));
  // Holds even when nothing was held: the token then has no bytes but is still of this kind.
  EXPECT_EQ(incomplete.kind, TokenKind::Incomplete);

  // Every byte is in one token, in the order it came, with the time it came; while replies are
  // awaited, but for those dropped.
  if (c.awaiting) return;
  std::string bytes;
  std::vector<uint64_t> bytes_ms;
  // Held bytes are the last that came, so they go after the finished tokens. If nothing was held,
  // this adds no bytes and no times.
  tokens.push_back(incomplete);
  for (const Token& token : tokens) {
    bytes += token.bytes;
    // A token can span several arrivals. For the character split into "\xe2" at 0 ms and
    // "\x96\x91" at 10 ms, the times are 0, 10 and 10.
    for (size_t i = 0; i < token.bytes.size(); ++i) bytes_ms.push_back(token.ByteMs(i));
  }
  EXPECT_EQ(::testing::PrintToString(bytes), ::testing::PrintToString(input));
  EXPECT_EQ(bytes_ms, input_ms);
}

// Shared by all five tables. Names have to be unique within a table and made of letters, digits or
// underscores, as GoogleTest requires.
std::string CaseName(const ::testing::TestParamInfo<TokenizerCase>& info) {
  return info.param.name;
}

constexpr TokenKind kChar = TokenKind::Character;
constexpr TokenKind kKey = TokenKind::KeySequence;
constexpr TokenKind kReply = TokenKind::Reply;
// Has to stand before the two strings built from it, as these are initialised in the order they
// are written.
const std::string kEsc = "\x1b";
// The string terminator, which ends device control, operating system and application strings. BEL
// is the other ending the cases use.
const std::string kSt = kEsc + "\\";
// A reply to the primary device attributes query. The '?' after the bracket is what sets it apart
// from a key's sequence.
const std::string kDa1 = kEsc + "[?62;c";

// While the probe awaits its DA1: a reply past its bound, in bytes or cut short by another
// sequence, is dropped whole, and what follows it is read as ever; keys stay keys.
INSTANTIATE_TEST_SUITE_P(AwaitedReplies, InputTokenizerTable,
                         ::testing::ValuesIn(std::vector<TokenizerCase>{
                             {"LongDcsThenDa1",
                              {{0, kEsc + "P" + std::string(5000, 'x') + kSt + kDa1}},
                              {{kReply, kDa1, true}},
                              1000,
                              "",
                              true},
                             {"LongDcsEndedByBel",
                              {{0, kEsc + "P" + std::string(5000, 'x') + "\a" + "q"}},
                              {{kChar, "q"}},
                              1000,
                              "",
                              true},
                             {"UnterminatedVersionCutByDa1",
                              {{0, kEsc + "P>|xterm(1)"}, {5, kDa1}},
                              {{kReply, kDa1, true}},
                              1000,
                              "",
                              true},
                             {"UnterminatedVersionHeldWithoutTimeLimit",
                              {{0, kEsc + "P>|xterm(1)"}},
                              {},
                              5000,
                              kEsc + "P>|xterm(1)",
                              true},
                             {"HugeWindowReport",
                              {{0, kEsc + "[6;99999999999999;99999999999999t" + kDa1}},
                              {{kReply, kDa1, true}},
                              1000,
                              "",
                              true},
                             {"EndlessCsiThenAKey",
                              {{0, kEsc + "[" + std::string(100, '1') + "\x03"}},
                              {{kChar, "\x03"}},
                              1000,
                              "",
                              true},
                             {"AltPCutByDa1IsStillAKey",
                              {{0, kEsc + "P"}, {5, kDa1}},
                              {{kKey, kEsc}, {kChar, "P"}, {kReply, kDa1}},
                              1000,
                              "",
                              true},
                             {"KeysAroundALongReply",
                              {{0, "a" + kEsc + "P" + std::string(5000, 'x') + kSt + "b"}},
                              {{kChar, "a"}, {kChar, "b"}},
                              1000,
                              "",
                              true},
                         }),
                         CaseName);

// A character is held while bytes are missing and released as it stands when time runs out or
// another byte cuts it short. The bytes e0 80 af would decode to '/', which needs only one byte;
// such an overlong form is not accepted as a character, and its three bytes come out singly.
INSTANTIATE_TEST_SUITE_P(
    Characters, InputTokenizerTable,
    ::testing::ValuesIn(std::vector<TokenizerCase>{
        {"PlainBytesOneEach", {{0, "a\r"}}, {{kChar, "a"}, {kChar, "\r"}}},
        {"Nul", {{0, std::string(1, '\0')}}, {{kChar, std::string(1, '\0')}}},
        {"Utf8CharacterIsOne", {{0, "\xc3\xa9!"}}, {{kChar, "\xc3\xa9"}, {kChar, "!"}}},
        {"Utf8SplitWithinTimeout", {{0, "\xe2"}, {10, "\x96\x91"}}, {{kChar, "\xe2\x96\x91"}}},
        {"Utf8CutByAPlainByte", {{0, "\xc3!"}}, {{kChar, "\xc3"}, {kChar, "!"}}},
        {"Utf8CutShortByTime", {{0, "\xe2\x96"}}, {{kChar, "\xe2\x96"}}},
        {"Utf8HeldBeforeTimeout", {{0, "\xe2\x96"}}, {}, 10, "\xe2\x96"},
        {"OverlongIsOneAByte",
         {{0, "\xe0\x80\xaf"}},
         {{kChar, "\xe0"}, {kChar, "\x80"}, {kChar, "\xaf"}}},
    }),
    CaseName);

// A sequence that turns out to be no key falls apart: the Esc becomes a key of its own and the
// bytes after it are read again as characters. "Esc [2$y" shows the finer point that "Esc [2$" is
// already a whole key, in the form rxvt uses with Shift, so the 'y' is left over as a character.
// An Esc alone is still held at 29 ms.
INSTANTIATE_TEST_SUITE_P(
    KeySequences, InputTokenizerTable,
    ::testing::ValuesIn(std::vector<TokenizerCase>{
        {"Csi", {{0, kEsc + "[1;5D"}}, {{kKey, kEsc + "[1;5D"}}},
        {"Ss3", {{0, kEsc + "OP"}}, {{kKey, kEsc + "OP"}}},
        {"LinuxFunctionKey", {{0, kEsc + "[[A"}}, {{kKey, kEsc + "[[A"}}},
        {"RxvtShiftEndsWithDollar", {{0, kEsc + "[11$"}}, {{kKey, kEsc + "[11$"}}},
        // No key has these names, but no terminal answers so either: they were typed.
        {"CsiOneU", {{0, kEsc + "[1u"}}, {{kKey, kEsc + "[1u"}}},
        {"CsiTwoDollarY", {{0, kEsc + "[2$y"}}, {{kKey, kEsc + "[2$"}, {kChar, "y"}}},
        {"AltX", {{0, kEsc + "X"}}, {{kKey, kEsc}, {kChar, "X"}}},
        {"AltCaret", {{0, kEsc + "^"}}, {{kKey, kEsc}, {kChar, "^"}}},
        {"LoneEscAfterTimeout", {{0, kEsc}}, {{kKey, kEsc}}},
        {"LoneEscHeldBeforeTimeout", {{0, kEsc}}, {}, 29, kEsc},
        {"TwoEscs", {{0, kEsc + kEsc}}, {{kKey, kEsc}, {kKey, kEsc}}},
        {"SplitWithinTimeout", {{0, kEsc}, {20, "[A"}}, {{kKey, kEsc + "[A"}}},
        {"SplitAfterTimeout", {{0, kEsc}, {40, "[A"}}, {{kKey, kEsc}, {kChar, "["}, {kChar, "A"}}},
        {"CutByAnotherSequence",
         {{0, kEsc + "[" + kEsc + "[B"}},
         {{kKey, kEsc}, {kChar, "["}, {kKey, kEsc + "[B"}}},
        {"CutByAControlByte",
         {{0, kEsc + "[1\x03"}},
         {{kKey, kEsc}, {kChar, "["}, {kChar, "1"}, {kChar, "\x03"}}},
        {"LinuxFormOutOfRange",
         {{0, kEsc + "[[F"}},
         {{kKey, kEsc}, {kChar, "["}, {kChar, "["}, {kChar, "F"}}},
        {"LongerThanAnyKey",
         {{0, kEsc + "[" + std::string(30, '1') + "A"}},
         [] {
           // Built in a loop because the sequence is too long to be a key and comes out as 33
           // tokens: the Esc, the '[', thirty times '1', and the 'A'. While replies are awaited,
           // an overlong sequence is dropped instead.
           std::vector<Expected> tokens{{kKey, kEsc}, {kChar, "["}};
           for (int i = 0; i < 30; ++i) tokens.push_back({kChar, "1"});
           tokens.push_back({kChar, "A"});
           return tokens;
         }()},
    }),
    CaseName);

// Marks such as '?' tell replies from keys: "Esc [?1u" is a reply, while "Esc [1u" counts as
// typed. A string is held far longer than a lone Esc, so an Esc inside it can wait 150 ms for its
// backslash. LongestString is exactly at the bound: two bytes to begin it, kLongestReply - 3 of
// content and one BEL.
INSTANTIATE_TEST_SUITE_P(
    Replies, InputTokenizerTable,
    ::testing::ValuesIn(std::vector<TokenizerCase>{
        {"Da1", {{0, kDa1}}, {{kReply, kDa1, true}}},
        {"Da2", {{0, kEsc + "[>41;379;0c"}}, {{kReply, kEsc + "[>41;379;0c", true}}},
        {"CellSize", {{0, kEsc + "[6;20;10t"}}, {{kReply, kEsc + "[6;20;10t", true}}},
        {"GraphicsAttributes",
         {{0, kEsc + "[?2;0;1000;1000S"}},
         {{kReply, kEsc + "[?2;0;1000;1000S", true}}},
        {"KeyboardFlags", {{0, kEsc + "[?1u"}}, {{kReply, kEsc + "[?1u", true}}},
        {"ModeReport", {{0, kEsc + "[?1004;1$y"}}, {{kReply, kEsc + "[?1004;1$y", true}}},
        {"FocusIn", {{0, kEsc + "[I"}}, {{kReply, kEsc + "[I", true}}},
        {"Xtversion",
         {{0, kEsc + "P>|XTerm(379)" + kSt}},
         {{kReply, kEsc + "P>|XTerm(379)" + kSt, true}}},
        {"KittyApc", {{0, kEsc + "_Gi=31;OK" + kSt}}, {{kReply, kEsc + "_Gi=31;OK" + kSt, true}}},
        {"OscEndedByBel",
         {{0, kEsc + "]11;rgb:0/0/0\x07"}},
         {{kReply, kEsc + "]11;rgb:0/0/0\x07", true}}},
        {"StringSplitWithinReplyTimeout",
         {{0, kEsc + "P>|XTerm" + kEsc}, {150, "\\"}},
         {{kReply, kEsc + "P>|XTerm" + kSt, true}}},
        {"AmongKeys",
         {{0, "a" + kEsc + "[A" + kDa1 + "b"}},
         {{kChar, "a"}, {kKey, kEsc + "[A"}, {kReply, kDa1, true}, {kChar, "b"}}},
        {"LongestString",
         {{0, kEsc + "]" + std::string(kLongestReply - 3, 'x') + "\x07"}},
         {{kReply, kEsc + "]" + std::string(kLongestReply - 3, 'x') + "\x07", true}}},
        {"StringStillHeldBeforeItsTimeout", {{0, kEsc + "P>|x"}}, {}, 199, kEsc + "P>|x"},
    }),
    CaseName);

// A reply that cut a sequence short, or that came inside bytes held and then released, is part
// of what surrounds it: taken out, the rest would read otherwise.
INSTANTIATE_TEST_SUITE_P(
    RepliesAmidHeldBytes, InputTokenizerTable,
    ::testing::ValuesIn(std::vector<TokenizerCase>{
        {"CuttingAnEscShort", {{0, kEsc}, {5, kDa1}}, {{kKey, kEsc}, {kReply, kDa1}}},
        {"CuttingACharacterShort", {{0, "\xc3"}, {5, kDa1}}, {{kChar, "\xc3"}, {kReply, kDa1}}},
        {"InsideAltP", {{0, kEsc + "P"}, {5, kDa1}}, {{kKey, kEsc}, {kChar, "P"}, {kReply, kDa1}}},
        {"InsideAltUnderscore",
         {{0, kEsc + "_"}, {5, kDa1}},
         {{kKey, kEsc}, {kChar, "_"}, {kReply, kDa1}}},
        {"InsideAltBracket",
         {{0, kEsc + "]"}, {5, kDa1}},
         {{kKey, kEsc}, {kChar, "]"}, {kReply, kDa1}}},
        {"AltBracketHeldUntilItsTimeout", {{0, kEsc + "]"}, {5, kDa1}}, {}, 199, kEsc + "]" + kDa1},
        {"AfterACompleteKeyItIsApart",
         {{0, kEsc + "[A"}, {5, kDa1}},
         {{kKey, kEsc + "[A"}, {kReply, kDa1, true}}},
        // The Esc [ left held when Alt+] is released at 200 ms is due 30 ms after its bytes.
        {"BeginningInReleasedBytesEndingAfter",
         {{0, kEsc + "]"}, {190, kEsc + "["}, {210, "?62;c"}},
         {{kKey, kEsc}, {kChar, "]"}, {kReply, kDa1}}},
    }),
    CaseName);

TEST(InputTokenizer, HandsOverWhatIsHeldAsItCame) {
  InputTokenizer tokenizer;
  std::vector<Token> tokens;
  tokenizer.Feed(kEsc + "P", 10, tokens);
  tokenizer.Feed(">|", 20, tokens);
  // The string has no end yet, so no token may come out, although its bytes arrived in two reads.
  EXPECT_TRUE(tokens.empty());
  const Token held = tokenizer.TakeIncomplete();
  // at_ms is the time of the first byte, and each entry in later gives the index from which
  // another time holds. Esc and 'P' are bytes 0 and 1 at 10 ms, so the part that came at 20 ms
  // begins at 2.
  EXPECT_EQ(held, (Token{.kind = TokenKind::Incomplete,
                         .bytes = kEsc + "P>|",
                         .at_ms = 10,
                         .later = {{.from = 2, .at_ms = 20}}}));
  EXPECT_FALSE(tokenizer.Pending());
  // Nothing of it is left to shape what follows.
  tokenizer.Feed("\\", 30, tokens);
  // Had the tokenizer still been inside the string, this backslash would have been held as part of
  // it; here it comes out at once as a character.
  EXPECT_EQ(tokens, (std::vector<Token>{
                        {.kind = TokenKind::Character, .bytes = "\\", .at_ms = 30, .later = {}}}));
  // Taking when nothing is held gives an empty token, so a caller need not ask Pending first.
  EXPECT_EQ(tokenizer.TakeIncomplete().bytes, "");
}

// Neighbouring bytes with the same time are merged across tokens, and a token is divided where its
// time changes, so the result follows the arrivals and not the grammar.
TEST(InputTokenizer, TimedBytesJoinByTheTimeTheyCame) {
  std::vector<TimedBytes> typed{{"a", 5}};
  // The Esc came at 5 ms like the "a" already there and joins it, while "[A", from byte 1 on, came
  // at 9 ms and begins a new entry.
  AppendTimed(Token{.kind = TokenKind::KeySequence,
                    .bytes = kEsc + "[A",
                    .at_ms = 5,
                    .later = {{.from = 1, .at_ms = 9}}},
              typed);
  AppendTimed(Token{.kind = TokenKind::Character, .bytes = "b", .at_ms = 12, .later = {}}, typed);
  EXPECT_EQ(typed, (std::vector<TimedBytes>{{"a" + kEsc, 5}, {"[A", 9}, {"b", 12}}));
}

}  // namespace
}  // namespace murvex::testing
