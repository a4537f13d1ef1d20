#include "support/terminal_bytes.h"

#include <regex>

namespace murvex::testing {

std::vector<int> RowsAddressed(const std::string& bytes) {
  static const std::regex kMove("\x1b\\[([0-9]+);([0-9]+)H");
  std::vector<int> rows;
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), kMove);
       it != std::sregex_iterator(); ++it) {
    rows.push_back(std::stoi((*it)[1]));
  }
  return rows;
}

}  // namespace murvex::testing
