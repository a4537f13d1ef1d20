#include "platform/console/text_console.h"

#include <algorithm>

#include "platform/run/run_registry.h"
#include "platform/terminal_codes/terminal_sequences.h"

namespace murvex {

namespace {

TextScreen Screen;
// On a terminal that takes no sequences: the rows as last printed.
TextScreen Printed;

enum class ConsoleOutput {
  Sequences,  // a terminal: every operation is sent at once
  Plain,      // a terminal that places no characters (TERM=dumb): new rows as plain lines
  AtTheEnd,   // no terminal: the rows that hold text, as the program ends
};

ConsoleOutput Output() {
  Host& host = CurrentHost();
  if (!host.OutputIsTerminal()) return ConsoleOutput::AtTheEnd;
  if (!CurrentRuntime().terminal.places_characters) return ConsoleOutput::Plain;
  return ConsoleOutput::Sequences;
}

// Whether the terminal gets sequences as the program writes.
bool Mirrored() { return Output() == ConsoleOutput::Sequences; }

std::string AttributeSequence(uint8_t attribute) {
  std::string parameters = "0";
  if (attribute & 0x80) parameters += ";5";
  if (CurrentRuntime().terminal.colors != TerminalColors::None) {
    // The text stands on the PC screen's black, so that it reads on a light terminal too.
    parameters += ";" + seq::PcColorParameter(attribute & 0x0F, /*foreground=*/true) + ";" +
                  seq::PcColorParameter(0, /*foreground=*/false);
  }
  return seq::Sgr(parameters);
}

std::string RowText(const std::array<TextCell, kTextColumns>& row) {
  std::string line;
  for (const TextCell& cell : row) line += cell.character;
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

void Send(std::string_view bytes) {
  if (Mirrored()) CurrentHost().WriteOutput(bytes);
}

void ClearCells() {
  for (auto& row : Screen.cells) row.fill(TextCell{' ', Screen.attribute});
}

// The cursor moves on one row, the screen scrolling up at the bottom as the PC's did.
void NextRow() {
  if (Screen.cursor_row < kTextRows) {
    ++Screen.cursor_row;
    return;
  }
  std::rotate(Screen.cells.begin(), Screen.cells.begin() + 1, Screen.cells.end());
  Screen.cells.back().fill(TextCell{' ', Screen.attribute});
}

void PutCharacter(char character) {
  if (Screen.cursor_column > kTextColumns) {
    Screen.cursor_column = 1;
    NextRow();
  }
  Screen.cells[Screen.cursor_row - 1][Screen.cursor_column - 1] =
      TextCell{character, Screen.attribute};
  ++Screen.cursor_column;
}

}  // namespace

void ClrScr() {
  ClearCells();
  Screen.cursor_column = 1;
  Screen.cursor_row = 1;
  Printed = Screen;
  // The cleared screen keeps the terminal's own colours: only written cells stand on black.
  Send(std::string(seq::kResetAttributes) + std::string(seq::kClearScreen) +
       AttributeSequence(Screen.attribute));
}

void TextColor(uint8_t color) {
  // Above 15 the colour is the low four bits and the character blinks.
  Screen.attribute = static_cast<uint8_t>((color & 0x0F) | (color > 15 ? 0x80 : 0));
  Send(AttributeSequence(Screen.attribute));
}

void GotoXY(int column, int row) {
  if (column < 1 || column > kTextColumns || row < 1 || row > kTextRows) return;
  Screen.cursor_column = column;
  Screen.cursor_row = row;
  Send(seq::MoveCursor(column, row));
}

void Write(std::string_view text) {
  for (char character : text) PutCharacter(character);
  Send(text);
}

void WriteLn(std::string_view text) {
  Write(text);
  Screen.cursor_column = 1;
  NextRow();
  // The terminal is to receive one CR LF: where its output processing adds the CR, the line feed
  // goes alone.
  Send(CurrentHost().OutputAddsCarriageReturns() ? seq::kLineFeed : seq::kLineEnd);
}

void WriteNumber(long long value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), ' ');
  Write(digits);
}

void RedrawTextConsole() {
  if (!Mirrored()) return;
  std::string bytes(seq::kClearScreen);
  uint8_t sent = Screen.attribute;
  bytes += AttributeSequence(sent);
  for (int row = 1; row <= kTextRows; ++row) {
    const auto& cells = Screen.cells[row - 1];
    int end = kTextColumns;
    while (end > 0 && cells[end - 1].character == ' ') --end;
    if (end == 0) continue;
    bytes += seq::MoveCursor(1, row);
    for (int column = 0; column < end; ++column) {
      if (cells[column].attribute != sent) {
        sent = cells[column].attribute;
        bytes += AttributeSequence(sent);
      }
      bytes += cells[column].character;
    }
  }
  if (sent != Screen.attribute) bytes += AttributeSequence(Screen.attribute);
  bytes += seq::MoveCursor(std::min(Screen.cursor_column, kTextColumns), Screen.cursor_row);
  Send(bytes);
}

const TextScreen& CurrentTextScreen() { return Screen; }

void ResetTextConsole() {
  Screen = TextScreen{};
  Printed = TextScreen{};
}

void ShowPlainText() {
  if (Output() != ConsoleOutput::Plain) return;
  std::string out;
  const std::string_view line_end =
      CurrentHost().OutputAddsCarriageReturns() ? seq::kLineFeed : seq::kLineEnd;
  for (int row = 0; row < kTextRows; ++row) {
    const std::string line = RowText(Screen.cells[row]);
    if (line.empty() || line == RowText(Printed.cells[row])) continue;
    out += line;
    out += line_end;
  }
  Printed = Screen;
  if (!out.empty()) CurrentHost().WriteOutput(out);
}

void ShowPlainLines(const std::vector<std::string>& lines) {
  if (Output() != ConsoleOutput::Plain) return;
  const std::string_view line_end =
      CurrentHost().OutputAddsCarriageReturns() ? seq::kLineFeed : seq::kLineEnd;
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += line_end;
  }
  if (!out.empty()) CurrentHost().WriteOutput(out);
}

void FinishTextConsole() {
  switch (Output()) {
    case ConsoleOutput::Sequences:
      Send(seq::kResetAttributes);
      break;
    case ConsoleOutput::Plain:
      ShowPlainText();
      break;
    case ConsoleOutput::AtTheEnd:
      CurrentHost().WriteOutput(PlainTextRows(Screen));
      break;
  }
}

std::string PlainTextRows(const TextScreen& screen) {
  std::string out;
  for (const auto& row : screen.cells) {
    const std::string line = RowText(row);
    if (line.empty()) continue;
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace murvex
