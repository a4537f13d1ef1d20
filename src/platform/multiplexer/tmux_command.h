// One tmux command, run as a child against a given server, its answer bounded in time.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace murvex {

// The server socket TMUX names ("socket,pid,session"); empty when it names none.
std::string TmuxSocketOf(const std::string& tmux_variable);

// The most an answer of tmux is read: far more than any list of panes or clients it gives.
inline constexpr size_t kLongestTmuxAnswer = 64 * 1024;

// Runs `tmux -S socket <arguments>` with nothing of ours on its standard input and error, and
// gives what it printed on its standard output. False, and no answer, when it cannot be started,
// exits other than 0, has printed more than kLongestTmuxAnswer, or has not ended within
// `timeout_ms` (it is killed then, at once when it printed too much).
bool RunTmuxCommand(const std::string& socket, const std::vector<std::string>& arguments,
                    int timeout_ms, std::string& answer);

// A tmux client in control mode, started with `tmux -S socket -C <arguments>`: it ends when its
// standard input (a pipe only this holds) closes, also when the program is killed.
class TmuxWatch {
 public:
  TmuxWatch() = default;
  TmuxWatch(const TmuxWatch&) = delete;
  TmuxWatch& operator=(const TmuxWatch&) = delete;
  ~TmuxWatch() { Stop(); }

  // The descriptor its notices come on; -1 when it could not start.
  int Start(const std::string& socket, const std::vector<std::string>& arguments);
  // What it printed since the last call, without waiting; false once it has ended.
  bool Take(std::string& notices);
  void Stop();

 private:
  pid_t child_ = -1;
  int input_ = -1;  // the client's standard input, never written
  int notices_ = -1;
};

}  // namespace murvex
