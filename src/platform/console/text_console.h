// The 80 x 25 text screen of the PC, kept in memory and mirrored to the terminal.
//
// On a terminal every operation is sent at once as ANSI sequences, the written characters on the
// PC screen's black. A terminal that places no characters (TERM=dumb) gets no sequence at all:
// each row that came to hold new text is printed as a plain line before the program waits for a
// key, and as it ends. When standard output is not a terminal nothing but text is written: as the
// program ends, the rows that hold text are printed as plain lines.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace murvex {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;

struct TextCell {
  char character = ' ';
  uint8_t attribute = 7;  // PC text colour 0 to 15, plus 128 for blink
};

struct TextScreen {
  std::array<std::array<TextCell, kTextColumns>, kTextRows> cells{};
  int cursor_column = 1;  // 1-based, as the program addresses the screen
  int cursor_row = 1;
  uint8_t attribute = 7;
};

// Crt-style operations the program uses.
void ClrScr();
void TextColor(uint8_t color);  // 0 to 15; above 15 the low four bits, and the character blinks
void GotoXY(int column, int row);
void Write(std::string_view text);
void WriteLn(std::string_view text = {});
// A number right-justified in a field of `width` characters, filled with blanks on the left.
void WriteNumber(long long value, int width);

// Draws the whole screen on the terminal again, cursor and colour as they stand: after a stop, the
// shell has written over it.
void RedrawTextConsole();

// The screen as it stands, for the platform and for tests.
const TextScreen& CurrentTextScreen();
// Starts a run: a blank screen with the cursor at column 1, row 1.
void ResetTextConsole();
// On a terminal that places no characters, prints the rows whose text is new since the last call
// or the last clear: the program is about to wait for a key. Nothing elsewhere.
void ShowPlainText();
// On a terminal that places no characters, prints `lines` as they are, each a plain line, after
// what ShowPlainText printed; nothing elsewhere. Not a text screen's: the chart's texts, for a
// terminal that cannot show the chart.
void ShowPlainLines(const std::vector<std::string>& lines);
// Called as the program ends: resets the terminal's attributes, or prints the plain rows.
void FinishTextConsole();
// The plain-text form of the screen: every row that holds text, trailing blanks cut, one per line.
std::string PlainTextRows(const TextScreen& screen);

}  // namespace murvex
