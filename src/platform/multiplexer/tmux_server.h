// The tmux server the program's pane belongs to, as a service: one command at a time, and one
// client in control mode that prints tmux's notices. The real one runs the tmux program; tests
// script the answers.
#pragma once

#include <string>
#include <vector>

namespace murvex {

// A server that hangs must not hang the chart: no answer within this time is no answer.
inline constexpr int kTmuxAnswerMs = 2000;

class TmuxServer {
 public:
  virtual ~TmuxServer() = default;
  // Runs `tmux <arguments>` against the server and gives what it printed. False when tmux cannot
  // be run or fails, or has not answered within kTmuxAnswerMs.
  virtual bool Ask(const std::vector<std::string>& arguments, std::string& answer) = 0;
  // Starts `tmux -C <arguments>` (a client in control mode) for as long as the program runs or
  // until StopWatch, and gives a descriptor that becomes readable when it has printed; -1 when
  // it cannot start.
  virtual int StartWatch(const std::vector<std::string>& arguments) = 0;
  // What it printed since the last call, without waiting. False once it has ended.
  virtual bool TakeNotices(std::string& notices) = 0;
  virtual void StopWatch() = 0;
};

}  // namespace murvex
