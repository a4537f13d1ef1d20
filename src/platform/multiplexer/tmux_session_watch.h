// Listens to tmux about the session the program's pane is in: what may move, hide or show the
// pane, and which terminals (clients) come to it or go. It outlives the view that shows the
// chart, so that a terminal that attaches later is asked what it can show whatever the first one
// could.
#pragma once

#include <string>

#include "platform/multiplexer/tmux_pane.h"

namespace murvex {

class TmuxServer;

class TmuxSessionWatch {
 public:
  explicit TmuxSessionWatch(TmuxServer& server) : server_(server) {}
  TmuxSessionWatch(const TmuxSessionWatch&) = delete;
  TmuxSessionWatch& operator=(const TmuxSessionWatch&) = delete;

  // Starts the read-only control-mode client for `session` ("$0"); nothing where it cannot.
  void Start(const std::string& session);
  void Stop();
  // Readable when tmux has printed; -1 while nothing is watched (not started, or ended).
  int Fd() const { return fd_; }

  struct News {
    std::string notices;       // whole lines, for the view that follows the pane
    bool client_came = false;  // a terminal came to the session: it is to be asked again
  };
  // What tmux printed since the last call, without waiting; tmux is asked which terminals show
  // the session only where a client came or went.
  News Take();
  // No terminal shows the session (every client detached): tmux passes nothing on to anyone.
  // Never while nothing is watched.
  bool NoClient() const { return no_client_; }

 private:
  TmuxServer& server_;
  std::string session_;
  int fd_ = -1;
  std::string partial_;  // the start of a line whose end has not come yet
  bool no_client_ = false;
};

}  // namespace murvex
