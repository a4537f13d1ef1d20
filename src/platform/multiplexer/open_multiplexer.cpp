/*
 * Builds the multiplexer as one object that holds both the server connection and the tmux logic
 * using it. Calls go straight through to the tmux part, which puts its questions to the server
 * held beside it.
 */
#include "platform/multiplexer/open_multiplexer.h"

#include "platform/multiplexer/posix_tmux_server.h"
#include "platform/multiplexer/tmux_multiplexer.h"

namespace murvex {

namespace {

// The multiplexer with the server it asks, which it holds for the whole run.
class OwnTmux final : public Multiplexer {
 public:
  OwnTmux(const std::string& tmux, const std::string& pane) : server_(tmux), tmux_(server_, pane) {}
  std::string PassThrough(std::string_view sequence) const override {
    return tmux_.PassThrough(sequence);
  }
  std::optional<PaneInTerminal> AskPane() override { return tmux_.AskPane(); }
  void Follow() override { tmux_.Follow(); }
  void StopFollowing() override { tmux_.StopFollowing(); }
  int NoticesFd() const override { return tmux_.NoticesFd(); }
  MultiplexerNews TakeNews() override { return tmux_.TakeNews(); }
  bool NoTerminalAttached() const override { return tmux_.NoTerminalAttached(); }

 private:
  // Must stay declared before tmux_, which keeps a reference to it: members are built in this
  // order and destroyed in reverse, so the server outlives its user.
  PosixTmuxServer server_;
  TmuxMultiplexer tmux_;
};

}  // namespace

std::unique_ptr<Multiplexer> OpenMultiplexer(const TerminalEnvironment& environment) {
  return std::make_unique<OwnTmux>(environment.tmux, environment.tmux_pane);
}

}  // namespace murvex
