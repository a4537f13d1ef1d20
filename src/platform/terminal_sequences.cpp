/*
 * Builds terminal escape sequences as strings and writes nothing itself.
 */
#include "platform/terminal_sequences.h"

namespace murvex::seq {

std::string MoveCursor(int column, int row) {
  // The row goes first, unlike the arguments: (5, 2) gives ESC[2;5H.
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string Sgr(std::string_view parameters) {
  std::string out = "\x1b[";
  out += parameters;
  out += 'm';
  return out;
}

}  // namespace murvex::seq
