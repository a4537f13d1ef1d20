// The tmux server that TMUX names, asked by running the tmux program.
#pragma once

#include <string>
#include <vector>

#include "platform/multiplexer/tmux_command.h"
#include "platform/multiplexer/tmux_server.h"

namespace murvex {

class PosixTmuxServer final : public TmuxServer {
 public:
  // `tmux_variable`: TMUX as the environment gives it ("socket,pid,session").
  explicit PosixTmuxServer(const std::string& tmux_variable)
      : socket_(TmuxSocketOf(tmux_variable)) {}

  bool Ask(const std::vector<std::string>& arguments, std::string& answer) override {
    return !socket_.empty() && RunTmuxCommand(socket_, arguments, kTmuxAnswerMs, answer);
  }
  int StartWatch(const std::vector<std::string>& arguments) override {
    return socket_.empty() ? -1 : watch_.Start(socket_, arguments);
  }
  bool TakeNotices(std::string& notices) override { return watch_.Take(notices); }
  void StopWatch() override { watch_.Stop(); }

 private:
  std::string socket_;
  TmuxWatch watch_;
};

}  // namespace murvex
