/*
 * Runs a program's output through libvterm and answers questions about the screen that results.
 * Bytes enter through Feed; while libvterm parses them it calls VtermCallbacks, which notes cursor
 * visibility, the alternate screen and reply bytes in the VtermScreen. Cell contents are not
 * copied: the readers ask libvterm when called, turning 1-based positions into its 0-based ones.
 * Text, search and dump build on CellText, the two colour getters on PcColorOf.
 */
#include "support/vterm_screen.h"

#include <vterm.h>

#include <cstdint>
#include <utility>

#include "platform/characters/utf8.h"

namespace murvex::testing {

struct VtermCallbacks {
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VtermScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) self->alternate_screen_ = value->boolean != 0;
    return 1;
  }
  static void Output(const char* bytes, size_t length, void* user) {
    static_cast<VtermScreen*>(user)->replies_.append(bytes, length);
  }
};

namespace {

// Null entries are skipped by libvterm. Damage needs no handler because cells are read on demand.
const VTermScreenCallbacks kScreenCallbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = VtermCallbacks::SetTermProp,
    .bell = nullptr,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};

// ANSI numbers its colours red, green, blue; the PC blue, green, red. The mapping is its own
// inverse.
constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool SameRgb(const VTermColor& a, const VTermColor& b) {
  return a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue;
}

}  // namespace

VtermScreen::VtermScreen(int columns, int rows, bool utf8) : columns_(columns), rows_(rows) {
  vterm_ = vterm_new(rows, columns);
  vterm_set_utf8(vterm_, utf8 ? 1 : 0);
  vterm_output_set_callback(vterm_, VtermCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vterm_);
  // Registered before the reset, so that the property values the reset announces reach the fields.
  // Without the alternate screen enabled, libvterm would refuse the switch and alternate_screen_
  // would stay false.
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() { vterm_free(vterm_); }

void VtermScreen::Feed(std::string_view bytes) {
  std::string text = std::move(incomplete_) + std::string(bytes);
  incomplete_.clear();
  // The last character's lead byte, at most three bytes from the end.
  size_t lead = text.size();
  // An unfinished character has at most three bytes, so looking further back is useless. If all
  // three are continuation bytes, lead keeps text.size() and nothing is held back.
  for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) != 0x80) {
      lead = text.size() - back;
      break;
    }
  }
  if (lead < text.size()) {
    const auto byte = static_cast<unsigned char>(text[lead]);
    const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    // For example, E2 82 at the end announces three bytes but has two: both wait in incomplete_
    // and go in front of the next Feed's bytes.
    if (text.size() - lead < length) {
      incomplete_ = text.substr(lead);
      text.resize(lead);
    }
  }
  if (!text.empty()) vterm_input_write(vterm_, text.data(), text.size());
}

void VtermScreen::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vterm_, rows, columns);
  vterm_screen_reset(screen_, 1);
}

std::string VtermScreen::CellText(int column, int row) const {
  VTermScreenCell cell{};
  // Positions off the screen read as blanks, so Text may run past the edge: five cells from column
  // 78 of 80 give three cells and two blanks.
  if (column < 1 || column > columns_ || row < 1 || row > rows_) return " ";
  vterm_screen_get_cell(screen_, VTermPos{.row = row - 1, .col = column - 1}, &cell);
  if (cell.chars[0] == 0) return " ";
  std::string text;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    AppendUtf8(text, cell.chars[i]);
  }
  return text;
}

std::string VtermScreen::Text(int column, int row, int length) const {
  int last = length < 0 ? columns_ : column + length - 1;
  std::string text;
  for (int c = column; c <= last; ++c) text += CellText(c, row);
  return text;
}

std::string VtermScreen::RowText(int row) const {
  std::string text = Text(1, row);
  // In a blank row the search gives npos, and npos + 1 wraps to 0, so everything is erased; Dump
  // relies on that empty string to leave the row out.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool VtermScreen::Contains(std::string_view text) const {
  for (int row = 1; row <= rows_; ++row) {
    if (Text(1, row).find(text) != std::string::npos) return true;
  }
  return false;
}

std::string VtermScreen::Dump() const {
  std::string out;
  for (int row = 1; row <= rows_; ++row) {
    std::string text = RowText(row);
    if (text.empty()) continue;
    out += (row < 10 ? " " : "") + std::to_string(row) + "|" + text + "\n";
  }
  return out;
}

int VtermScreen::PcColorOf(int column, int row, bool foreground) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{.row = row - 1, .col = column - 1}, &cell);
  VTermColor color = foreground ? cell.fg : cell.bg;
  // Must come first: a default colour also carries a concrete value, which would otherwise be
  // matched against the palette.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color)) {
    return kDefaultColor;
  }
  if (VTERM_COLOR_IS_INDEXED(&color)) {
    int index = color.indexed.idx;
    if (index >= 16) return kOtherColor;
    // Bit 3 is brightness and stays; the low three bits are remapped. Bright red, ANSI 9, becomes
    // 8 + 4 = 12.
    return (index & 8) + kPcOfAnsi[index & 7];
  }
  // A colour given as RGB counts as a PC colour when it is one of the palette's sixteen.
  VTermState* state = vterm_obtain_state(vterm_);
  for (int index = 0; index < 16; ++index) {
    VTermColor entry{};
    vterm_state_get_palette_color(state, index, &entry);
    vterm_state_convert_color_to_rgb(state, &entry);
    if (SameRgb(entry, color)) return (index & 8) + kPcOfAnsi[index & 7];
  }
  return kOtherColor;
}

int VtermScreen::Foreground(int column, int row) const { return PcColorOf(column, row, true); }
int VtermScreen::Background(int column, int row) const { return PcColorOf(column, row, false); }

bool VtermScreen::Blinks(int column, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{.row = row - 1, .col = column - 1}, &cell);
  return cell.attrs.blink != 0;
}

bool VtermScreen::Bold(int column, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{.row = row - 1, .col = column - 1}, &cell);
  return cell.attrs.bold != 0;
}

int VtermScreen::CursorColumn() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.col + 1;
}

int VtermScreen::CursorRow() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.row + 1;
}

std::string VtermScreen::TakeReplies() {
  std::string replies;
  // The swap leaves replies_ empty, so the next call returns only what came in between.
  replies.swap(replies_);
  return replies;
}

}  // namespace murvex::testing
