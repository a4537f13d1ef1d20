// tmux as the multiplexer between the program and the terminal: images pass through its DCS
// passthrough, its pane is asked of the server, and a control-mode client follows the session.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/multiplexer/tmux_pane.h"
#include "platform/multiplexer/tmux_server.h"
#include "platform/multiplexer/tmux_session_watch.h"
#include "platform/seams/multiplexer.h"

namespace murvex {

// `sequence` sent through tmux to the terminal outside it: tmux passes a DCS "tmux;" string on
// (with allow-passthrough on), once every ESC in it is doubled.
std::string TmuxPassthrough(std::string_view sequence);

PaneInTerminal PaneOf(const TmuxPane& pane);

class TmuxMultiplexer final : public Multiplexer {
 public:
  // `pane_id`: TMUX_PANE ("%3"); empty where it is unset, and then no pane can be asked.
  TmuxMultiplexer(TmuxServer& server, std::string pane_id)
      : server_(server), pane_id_(std::move(pane_id)), watch_(server) {}

  std::string PassThrough(std::string_view sequence) const override {
    return TmuxPassthrough(sequence);
  }
  std::optional<PaneInTerminal> AskPane() override;
  void Follow() override;
  void StopFollowing() override { watch_.Stop(); }
  int NoticesFd() const override { return watch_.Fd(); }
  MultiplexerNews TakeNews() override;
  bool NoTerminalAttached() const override { return watch_.NoClient(); }

 private:
  TmuxServer& server_;
  std::string pane_id_;
  std::string session_;  // of the pane, as tmux last told it
  TmuxSessionWatch watch_;
};

}  // namespace murvex
