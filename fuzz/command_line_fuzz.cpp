// The words of a command line, split at NUL bytes as argv holds them, through the platform's
// options and the DOS command tail. Beyond the sanitizers' checks: a refused line says why on one
// line of printable characters, and every parameter is a non-empty run of characters above 32.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/command_tail.h"
#include "platform/options/platform_options.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

void CheckParameters() {
  const int count = murvex::ParamCount();
  Require(count >= 0);
  Require(murvex::ParamStr(0).empty() && murvex::ParamStr(count + 1).empty());
  for (int i = 1; i <= count; ++i) {
    const std::string word = murvex::ParamStr(i);
    Require(!word.empty());
    for (char c : word) Require(static_cast<unsigned char>(c) > 32);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> words;
  for (size_t start = 0;;) {
    const size_t end = text.find('\0', start);
    words.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }

  std::string error;
  const auto options = murvex::ParsePlatformOptions(words, error);
  if (!options) {
    Require(!error.empty());
    for (char c : error) {
      Require(static_cast<unsigned char>(c) >= 32 && c != '\x7f');
    }
  } else {
    murvex::SetCommandTail(murvex::BuildCommandTail(options->parameter_words));
    CheckParameters();
  }
  // The tail as DOS would hand it over, any bytes at all.
  murvex::SetCommandTail(text);
  CheckParameters();
  return 0;
}
