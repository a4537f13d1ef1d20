/*
 * Builds the control sequences that take arguments, as strings for the caller to write; nothing
 * here keeps state or does output. The colour functions return bare parameters, which act only
 * once wrapped by Sgr.
 */
#include "platform/terminal_codes/terminal_sequences.h"

namespace murvex::seq {

std::string MoveCursor(int column, int row) {
  // The row goes first on the wire, the reverse of the arguments: MoveCursor(5, 2) gives ESC [ 2 ;
  // 5 H.
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string Sgr(std::string_view parameters) {
  std::string out = "\x1b[";
  out += parameters;
  out += 'm';
  return out;
}

namespace {
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
}  // namespace

std::string PcColorParameter(int pc_color, bool foreground) {
  int base = (foreground ? 30 : 40) + (pc_color >= 8 ? 60 : 0);
  // The low three bits pick the hue, 8 and up the bright range: 12 as foreground is 90 +
  // kAnsiOfPc[4] = "91".
  return std::to_string(base + kAnsiOfPc[pc_color & 7]);
}

std::string IndexedColorParameter(int index, bool foreground) {
  return (foreground ? "38;5;" : "48;5;") + std::to_string(index);
}

std::string TrueColorParameter(uint8_t red, uint8_t green, uint8_t blue, bool foreground) {
  return (foreground ? "38;2;" : "48;2;") + std::to_string(red) + ";" + std::to_string(green) +
         ";" + std::to_string(blue);
}

std::string KittyCommand(std::string_view keys, std::string_view payload) {
  std::string out = "\x1b_G";
  out += keys;
  // Without a payload the separator is left out too, as in KittyDelete.
  if (!payload.empty()) {
    out += ';';
    out += payload;
  }
  out += kStringTerminator;
  return out;
}

std::string KittyDelete(int id) { return KittyCommand("a=d,d=I,q=2,i=" + std::to_string(id)); }

}  // namespace murvex::seq
