// A real terminal emulator (libvterm) fed with the bytes a program wrote, so that tests check what
// a person would see: the text of each cell, its colour, blink, where the cursor stands.
#pragma once

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace murvex::testing {

// Foreground() of a cell that no colour sequence touched.
inline constexpr int kDefaultColor = -1;
// Foreground() of a colour outside the 16 of the PC palette.
inline constexpr int kOtherColor = -2;

class VtermScreen {
 public:
  // `utf8`: whether the bytes are read as UTF-8 (as a terminal in a UTF-8 locale does) or as
  // single-byte characters.
  explicit VtermScreen(int columns = 80, int rows = 25, bool utf8 = true);
  ~VtermScreen();
  // Movable, so that a helper can return a screen it fed; the terminal's callbacks follow it.
  VtermScreen(VtermScreen&& other) noexcept;
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;
  VtermScreen& operator=(VtermScreen&&) = delete;

  void Feed(std::string_view bytes);
  // The terminal window took a new size; what it showed is forgotten (blank, cursor home), so that
  // a test sees what the program draws afresh.
  void Resize(int columns, int rows);

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }

  // Positions are 1-based, column first, as the program addresses the screen.
  // The character in a cell, UTF-8 encoded; a blank for an empty cell.
  std::string CellText(int column, int row) const;
  // `length` cells from (column, row), or up to the end of the row when length < 0.
  std::string Text(int column, int row, int length = -1) const;
  // The whole row, trailing blanks cut.
  std::string RowText(int row) const;
  // True when `text` stands somewhere on the screen (within one row).
  bool Contains(std::string_view text) const;
  // Every row that holds text, numbered, for failure messages.
  std::string Dump() const;

  // The cell's colours as PC colour numbers 0 to 15 (PC 1 is blue, where ANSI 1 is red), or
  // kDefaultColor / kOtherColor.
  int Foreground(int column, int row) const;
  int Background(int column, int row) const;
  bool Blinks(int column, int row) const;
  bool Bold(int column, int row) const;

  int CursorColumn() const;
  int CursorRow() const;
  bool CursorVisible() const { return cursor_visible_; }
  bool AlternateScreen() const { return alternate_screen_; }

  // Bytes the terminal would send back (answers to status queries); taken once.
  std::string TakeReplies();

 private:
  friend struct VtermCallbacks;
  void ConnectCallbacks();
  int PcColorOf(int column, int row, bool foreground) const;

  int columns_;
  int rows_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  // The start of a UTF-8 character whose last bytes have not come yet: libvterm takes a character
  // split between two writes as two broken ones, and the pty's reads split wherever they fall.
  std::string incomplete_;
  bool cursor_visible_ = true;
  bool alternate_screen_ = false;
  std::string replies_;
};

}  // namespace murvex::testing
