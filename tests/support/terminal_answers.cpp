/*
 * Turns a recording, a text file of "key: value" lines, into a TerminalAnswers, and lists the
 * recordings in the test data folder. ReadTerminalAnswers takes the file line by line and has
 * Unescaped turn the two reply values into raw bytes. The first bad line ends the reading with its
 * path and line number in `error`; fields read before it stay filled, so a caller has to look at
 * `error` first.
 */
#include "support/terminal_answers.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace murvex::testing {

namespace {

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// The contents of a C string literal, quotes included, as bytes: \\, \" and octal escapes (one to
// three digits), as the recorder writes them. Nothing where it is not of that form.
std::optional<std::string> Unescaped(const std::string& quoted) {
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
  const std::string text = quoted.substr(1, quoted.size() - 2);
  std::string bytes;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '"') return std::nullopt;
    if (text[at] != '\\') {
      bytes += text[at];
      continue;
    }
    if (++at == text.size()) return std::nullopt;
    if (text[at] == '\\' || text[at] == '"') {
      bytes += text[at];
    } else if (IsOctal(text[at])) {
      int value = 0;
      // Stops after three digits, so a digit of the text may follow an escape: \0331 gives 0, 3,
      // 27 and then a plain '1'.
      for (int digits = 0; digits < 3 && at < text.size() && IsOctal(text[at]); ++digits, ++at) {
        value = value * 8 + (text[at] - '0');
      }
      // The digit loop ends one past the last digit, and the outer loop steps on once more;
      // without this the next character would be lost.
      --at;
      // Three digits reach \777, which is 511; from \400 (256) on the value fits no byte.
      if (value > 0xff) return std::nullopt;
      bytes += static_cast<char>(value);
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

}  // namespace

TerminalAnswers ReadTerminalAnswers(const std::string& path) {
  TerminalAnswers answers;
  answers.name = std::filesystem::path(path).stem();
  std::ifstream in(path);
  if (!in) {
    answers.error = "cannot read " + path;
    return answers;
  }
  bool has_window = false;
  bool has_replies = false;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // The first ": " splits the line, so a value may hold further ones. The space is part of the
    // form: an empty line or a bare "key:" is an error.
    const size_t colon = line.find(": ");
    const std::string key = line.substr(0, colon);
    const std::string value = colon == std::string::npos ? "" : line.substr(colon + 2);
    const std::string where = path + ":" + std::to_string(number) + ": ";
    if (colon == std::string::npos) {
      answers.error = where + "no \"key: value\"";
    } else if (key == "source") {
      answers.source = value;
    } else if (key.starts_with("env ")) {
      answers.environment[key.substr(4)] = value;
    } else if (key == "winsize") {
      RecordedWindowSize& window = answers.window;
      std::istringstream fields(value);
      has_window = static_cast<bool>(fields >> window.columns >> window.rows >> window.width_px >>
                                     window.height_px);
      if (!has_window) answers.error = where + "winsize is not four numbers";
    } else if (key == "kitty_query" && (value == "yes" || value == "no")) {
      answers.kitty_query = value == "yes";
    } else if (key == "replies" || key == "passthrough_replies") {
      std::optional<std::string> bytes = Unescaped(value);
      if (!bytes) {
        answers.error = where + "not a C string";
      } else if (key == "replies") {
        answers.replies = *bytes;
        has_replies = true;
      } else {
        answers.passthrough_replies = *bytes;
      }
    } else {
      answers.error = where + "unknown line";
    }
    if (!answers.error.empty()) return answers;
  }
  // The kitty_query, env and passthrough_replies lines may be missing. The flag has_replies, not
  // the text, tells whether replies came, so a recorded "" counts as an answer.
  if (answers.source.empty() || !has_window || !has_replies) {
    answers.error = path + ": source, winsize and replies are all needed";
  }
  return answers;
}

std::vector<std::string> TerminalAnswerFiles() {
  std::vector<std::string> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(MURVEX_TEST_DATA) + "/terminal_answers")) {
    if (entry.path().extension() == ".answers") files.push_back(entry.path());
  }
  // directory_iterator promises no order; sorting gives the same order on each run.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace murvex::testing
