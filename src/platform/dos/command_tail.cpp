#include "platform/dos/command_tail.h"

namespace murvex {

namespace {

std::vector<std::string> Parameters;

// DOS splits its command tail at every character of code 32 or less; there is no quoting.
bool Separates(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::string BuildCommandTail(const std::vector<std::string>& words) {
  std::string tail;
  for (const std::string& word : words) {
    if (!tail.empty()) tail += ' ';
    tail += word;
  }
  return tail;
}

void SetCommandTail(std::string_view tail) {
  Parameters.clear();
  size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && Separates(tail[i])) ++i;
    size_t start = i;
    while (i < tail.size() && !Separates(tail[i])) ++i;
    if (i > start) Parameters.emplace_back(tail.substr(start, i - start));
  }
}

int ParamCount() { return static_cast<int>(Parameters.size()); }

std::string ParamStr(int i) {
  if (i < 1 || i > ParamCount()) return {};
  return Parameters[i - 1];
}

}  // namespace murvex
