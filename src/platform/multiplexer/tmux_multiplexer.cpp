/*
 * Wraps sequences for tmux's passthrough and turns tmux's answers and notices into the
 * multiplexer's terms. AskPane also remembers the pane's session, which Follow needs to start the
 * watch that TakeNews reads.
 */
#include "platform/multiplexer/tmux_multiplexer.h"

#include "platform/terminal_codes/terminal_sequences.h"

namespace murvex {

std::string TmuxPassthrough(std::string_view sequence) {
  std::string out = "\x1bPtmux;";
  for (char byte : sequence) {
    if (byte == '\x1b') out += '\x1b';
    out += byte;
  }
  out += seq::kStringTerminator;
  return out;
}

PaneInTerminal PaneOf(const TmuxPane& pane) {
  return {.left = pane.left,
          .top = pane.top,
          .columns = pane.columns,
          .rows = pane.rows,
          .shown = pane.Shown(),
          .passes_images = pane.passthrough};
}

std::optional<PaneInTerminal> TmuxMultiplexer::AskPane() {
  if (pane_id_.empty()) return std::nullopt;
  const std::optional<TmuxPane> pane = AskTmuxPane(server_, pane_id_);
  if (!pane) return std::nullopt;
  session_ = pane->session;
  return PaneOf(*pane);
}

void TmuxMultiplexer::Follow() {
  if (watch_.Fd() >= 0) return;
  // When this fails session_ stays empty and no watch starts, so a later Follow asks again.
  if (session_.empty()) AskPane();
  if (!session_.empty()) watch_.Start(session_);
}

MultiplexerNews TmuxMultiplexer::TakeNews() {
  const TmuxSessionWatch::News news = watch_.Take();
  return {.pane_may_have_changed = TmuxNoticesTellOfAChange(news.notices),
          .terminal_came = news.client_came};
}

}  // namespace murvex
