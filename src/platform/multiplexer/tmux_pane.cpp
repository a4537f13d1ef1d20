/*
 * Builds the tmux commands about a pane and its session's clients, and reads the text that comes
 * back. Answers are read strictly: one malformed field rejects the whole answer, so a caller gets
 * complete values or nothing. Notices are read line by line instead, and lines of no interest are
 * passed over. No state is kept between calls.
 */
#include "platform/multiplexer/tmux_pane.h"

#include <charconv>

#include "platform/multiplexer/tmux_server.h"

namespace murvex {

namespace {

// Splits at blanks and line ends; a run of them gives no empty word, so "1  2\n" is two words. The
// words are views into `text` and must not outlive it.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find_first_of(" \n", at);
    const size_t stop = end == std::string_view::npos ? text.size() : end;
    if (stop > at) words.push_back(text.substr(at, stop - at));
    at = stop + 1;
  }
  return words;
}

bool Number(std::string_view word, int& out) {
  if (word.empty()) return false;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), out);
  // The whole word must be the number: "12x" stops before the end and "-1" is below the range. The
  // upper limit also keeps the later sum of pane top and status lines far from overflow.
  return error == std::errc() && end == word.data() + word.size() && out >= 0 && out <= 100000;
}

bool Flag(std::string_view word, bool& out) {
  if (word != "0" && word != "1") return false;
  out = word == "1";
  return true;
}

// How many status lines `status` gives: off, on, or their number.
bool StatusLines(std::string_view word, int& out) {
  if (word == "off") {
    out = 0;
    return true;
  }
  if (word == "on") {
    out = 1;
    return true;
  }
  return Number(word, out);
}

// Hands `take` each line of tmux's notices, but not the answers to commands (from "%begin" to
// "%end" or "%error"), until `take` returns true.
template <typename Take>
void ForEachNotice(std::string_view notices, Take take) {
  bool in_answer = false;
  size_t at = 0;
  while (at < notices.size()) {
    size_t end = notices.find('\n', at);
    // A last line without its line end is still handed on.
    if (end == std::string_view::npos) end = notices.size();
    const std::string_view line = notices.substr(at, end - at);
    at = end + 1;
    if (line.starts_with("%begin ")) {
      in_answer = true;
    } else if (line.starts_with("%end ") || line.starts_with("%error ")) {
      in_answer = false;
    } else if (!in_answer && take(line)) {
      return;
    }
  }
}

}  // namespace

std::optional<TmuxPane> ParseTmuxPane(std::string_view answer) {
  const std::vector<std::string_view> words = Words(answer);
  // A field tmux leaves empty yields no word, so the count falls short and the answer is rejected,
  // not read with its fields shifted.
  if (words.size() != 12 || !words[11].starts_with("$")) return std::nullopt;
  TmuxPane pane;
  bool window_active = false;
  bool zoomed = false;
  bool pane_active = false;
  int status_lines = 0;
  if (!Number(words[0], pane.left) || !Number(words[1], pane.top) ||
      !Number(words[2], pane.columns) || !Number(words[3], pane.rows) ||
      !Flag(words[4], window_active) || !Flag(words[5], zoomed) || !Flag(words[6], pane_active) ||
      !Flag(words[7], pane.in_mode) || !StatusLines(words[9], status_lines) ||
      (words[10] != "top" && words[10] != "bottom")) {
    return std::nullopt;
  }
  // tmux 3.4 also knows "all": passthrough from panes that are not shown as well.
  if (words[8] != "0" && words[8] != "1" && words[8] != "all") return std::nullopt;
  pane.passthrough = words[8] != "0";
  if (pane.columns == 0 || pane.rows == 0) return std::nullopt;
  // The pane's top counts from the window's, which the status lines push down when on top.
  if (words[10] == "top") pane.top += status_lines;
  // Zoom hides the other panes of a window: with window active 1, zoomed 1 and pane active 0 the
  // pane is not visible, while with zoomed 0 it is.
  pane.visible = window_active && (!zoomed || pane_active);
  pane.session = std::string(words[11]);
  return pane;
}

std::vector<std::string> TmuxPaneCommand(const std::string& pane_id) {
  return {"display-message", "-p", "-t", pane_id, std::string(kTmuxPaneFormat)};
}

std::vector<std::string> TmuxWatchArguments(const std::string& session) {
  return {"attach-session", "-t", session, "-f", "no-output,ignore-size,read-only"};
}

bool TmuxNoticesTellOfAChange(std::string_view notices) {
  bool change = false;
  // Returning true at the first telling line ends the walk; otherwise a later %output line would
  // set `change` back to false.
  ForEachNotice(notices, [&](std::string_view line) {
    change = line.starts_with("%") && !line.starts_with("%output ") &&
             !line.starts_with("%extended-output ");
    return change;
  });
  return change;
}

TmuxClientNotices ReadTmuxClientNotices(std::string_view notices, std::string_view session) {
  TmuxClientNotices read;
  ForEachNotice(notices, [&](std::string_view line) {
    const std::vector<std::string_view> words = Words(line);
    if (words.size() >= 2 && words[0] == "%client-detached") {
      read.any = true;
    } else if (words.size() >= 3 && words[0] == "%client-session-changed") {
      // Set whichever session is named, because a client that moved to another session may have
      // left this one.
      read.any = true;
      // The third word is the session's id: for "$0", the notice "%client-session-changed
      // /dev/pts/3 $0 main" adds "/dev/pts/3".
      if (words[2] == session) read.came.emplace_back(words[1]);
    }
    return false;
  });
  return read;
}

std::vector<std::string> TmuxClientsCommand(const std::string& session) {
  return {"list-clients", "-t", session, "-F", "#{client_control_mode} #{client_name}"};
}

std::optional<std::vector<std::string>> ParseTmuxClients(std::string_view answer) {
  std::vector<std::string> shown;
  size_t at = 0;
  while (at < answer.size()) {
    size_t end = answer.find('\n', at);
    if (end == std::string_view::npos) end = answer.size();
    const std::string_view line = answer.substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    // A client's name is its terminal's path or "client-" and a number: no blank in it.
    const std::vector<std::string_view> words = Words(line);
    bool control = false;
    // One bad line voids the list, since a list with a terminal missing could pass for a session
    // that nobody shows.
    if (words.size() != 2 || !Flag(words[0], control)) return std::nullopt;
    if (!control) shown.emplace_back(words[1]);
  }
  // An empty list is a valid answer, distinct from nothing: no terminal shows the session, though
  // control-mode clients may be on it. "1 client-7" alone gives it.
  return shown;
}

std::optional<TmuxPane> AskTmuxPane(TmuxServer& server, const std::string& pane_id) {
  std::string answer;
  if (!server.Ask(TmuxPaneCommand(pane_id), answer)) return std::nullopt;
  return ParseTmuxPane(answer);
}

}  // namespace murvex
