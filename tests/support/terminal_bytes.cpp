/*
 * Picks apart the raw bytes sent to a terminal without emulating one: the first function collects
 * cursor moves, the second drops everything that is not shown as a character.
 */
#include "support/terminal_bytes.h"

#include <regex>

namespace murvex::testing {

std::vector<int> RowsAddressed(const std::string& bytes) {
  // Only moves with both numbers count: ESC[5;10H yields row 5, while ESC[H and ESC[5H are passed
  // over.
  static const std::regex kMove("\x1b\\[([0-9]+);([0-9]+)H");
  std::vector<int> rows;
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), kMove);
       it != std::sregex_iterator(); ++it) {
    rows.push_back(std::stoi((*it)[1]));
  }
  return rows;
}

std::string ShownBytes(const std::string& bytes) {
  std::string shown;
  size_t at = 0;
  // The end of a string sequence: BEL or ST (ESC and a backslash).
  auto skip_string = [&] {
    while (at < bytes.size() && bytes[at] != '\a' &&
           !(bytes[at] == '\x1b' && at + 1 < bytes.size() && bytes[at + 1] == '\\')) {
      ++at;
    }
    // BEL is one byte and ST two. In an unterminated string this steps past the end, which stops
    // the main loop.
    at += at < bytes.size() && bytes[at] == '\a' ? 1 : 2;
  };
  while (at < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte != 0x1B) {
      // Bytes from 0x80 up are kept, so UTF-8 characters come through whole.
      if (byte >= 0x20 && byte != 0x7F) shown += bytes[at];
      ++at;
      continue;
    }
    ++at;
    if (at >= bytes.size()) break;
    const char kind = bytes[at++];
    if (kind == '[') {
      while (at < bytes.size() && !(bytes[at] >= 0x40 && bytes[at] <= 0x7E)) ++at;
      // Steps over the final byte too: in ESC[31mHi the scan stops at 'm', and "Hi" is what
      // remains.
      ++at;
    } else if (kind == ']' || kind == 'P' || kind == '_' || kind == '^') {
      skip_string();
    } else {
      // ESC, its intermediates (ESC ( B), its final byte.
      while (at < bytes.size() && bytes[at - 1] >= 0x20 && bytes[at - 1] <= 0x2F) ++at;
    }
  }
  return shown;
}

}  // namespace murvex::testing
