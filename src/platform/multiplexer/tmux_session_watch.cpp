#include "platform/multiplexer/tmux_session_watch.h"

#include <algorithm>

#include "platform/multiplexer/tmux_server.h"

namespace murvex {

void TmuxSessionWatch::Start(const std::string& session) {
  Stop();
  session_ = session;
  no_client_ = false;
  // Read-only, of no size, and without the panes' output: it only listens.
  fd_ = server_.StartWatch(TmuxWatchArguments(session_));
}

void TmuxSessionWatch::Stop() {
  if (fd_ >= 0) server_.StopWatch();
  fd_ = -1;
  partial_.clear();
}

TmuxSessionWatch::News TmuxSessionWatch::Take() {
  News news;
  if (fd_ < 0) return news;
  std::string read;
  const bool ended = !server_.TakeNotices(read);
  partial_ += read;
  const size_t whole = partial_.rfind('\n');
  if (whole != std::string::npos) {
    news.notices = partial_.substr(0, whole + 1);
    partial_.erase(0, whole + 1);
  }
  if (ended) {
    // Detached with the terminals (detach-client -s) or its server gone, the watch tells nothing
    // more, also not of a terminal that attaches: the chart is drawn as if one were there.
    fd_ = -1;
    no_client_ = false;
    return news;
  }
  // tmux tells of clients as they attach and detach, on the same wait as every other notice; a
  // subscription to the session's clients (refresh-client -B) would instead be checked by tmux
  // once a second, a wakeup for every steady pane, and tell of a terminal that detached and
  // attached again within that second nothing at all.
  const TmuxClientNotices clients = ReadTmuxClientNotices(news.notices, session_);
  if (!clients.any) return news;
  // "client-detached" does not say which session the client showed, and control-mode clients
  // (other programs' watches) come and go like terminals: tmux's list tells which are left.
  std::string answer;
  if (!server_.Ask(TmuxClientsCommand(session_), answer)) return news;
  const std::optional<std::vector<std::string>> shown = ParseTmuxClients(answer);
  // tmux did not answer in time, or not with a list: what it told last still holds best.
  if (!shown) return news;
  const bool had_none = no_client_;
  no_client_ = shown->empty();
  const bool named_one_came =
      std::any_of(clients.came.begin(), clients.came.end(), [&](const std::string& name) {
        return std::find(shown->begin(), shown->end(), name) != shown->end();
      });
  news.client_came = !no_client_ && (named_one_came || had_none);
  return news;
}

}  // namespace murvex
