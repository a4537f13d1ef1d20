#include "platform/terminal/terminal_probe.h"

#include "platform/seams/host.h"
#include "platform/terminal/terminal_table.h"
#include "platform/terminal_codes/terminal_sequences.h"

#include <utility>

namespace murvex {

namespace {

void ReadReplies(Host& host, TerminalReplyReader& reader) {
  char buffer[512];
  uint64_t now_ms = host.MonotonicMs();
  while (!reader.Finished(now_ms) && !host.InputEnded()) {
    const size_t count = host.ReadInput(buffer, sizeof buffer, reader.WaitMs(now_ms));
    now_ms = host.MonotonicMs();
    reader.Feed(std::string_view(buffer, count), now_ms);
  }
}

void TakeTyped(TerminalReplyReader& reader, std::vector<TimedBytes>& typed) {
  for (TimedBytes& bytes : reader.TakeTyped()) typed.push_back(std::move(bytes));
}

// What `reader` typed, once `next` took over what it still holds.
void ReadOn(TerminalReplyReader& reader, TerminalReplyReader& next,
            std::vector<TimedBytes>& typed) {
  next.ContinueFrom(reader);
  TakeTyped(reader, typed);
}

}  // namespace

std::string ProbeQuestions(bool with_kitty_query) {
  std::string questions(with_kitty_query ? seq::kKittyGraphicsQuery : "");
  questions += seq::kVersionQuery;
  questions += seq::kSixelGeometryQuery;
  questions += seq::kCellSizeQuery;
  questions += seq::kTextAreaSizeQuery;
  questions += seq::kDirectColorQuery;
  questions += seq::kPrimaryAttributesQuery;
  return questions;
}

bool MultiplexerNamed(const TerminalEnvironment& environment) {
  const TerminalRow* row = RowForTerm(environment.term);
  return !environment.tmux.empty() || environment.screen_session ||
         (row != nullptr && row->takes_unknown_strings_as_title);
}

ProbeAnswer ProbeTerminal(Host& host, const TerminalEnvironment& environment,
                          Multiplexer& multiplexer) {
  ProbeAnswer answer;
  const bool tmux_named = !environment.tmux.empty();
  const bool multiplexer_named = MultiplexerNamed(environment);
  // Asked once here; the views ask again only on events (a resize, the focus, tmux's notices).
  if (tmux_named) answer.pane = multiplexer.AskPane();
  host.WriteOutput(ProbeQuestions(!multiplexer_named));
  TerminalReplyReader direct(host.MonotonicMs() + kProbeDeadlineMs, 1);
  ReadReplies(host, direct);
  answer.answered = direct.Complete();
  answer.replies = direct.Replies();
  // TMUX may have leaked from an outer session: the name XTVERSION gives decides, TMUX only
  // where the terminal gives none.
  const std::optional<std::string>& version = answer.replies.version;
  const TerminalRow* named = version ? RowForVersion(*version) : nullptr;
  answer.inside_multiplexer =
      version ? named != nullptr && named->multiplexer == MultiplexerKind::Tmux : tmux_named;
  // A multiplexer named but the terminal named itself: it has still to be asked for kitty
  // graphics. Where nothing named itself, a multiplexer may be there: it is not asked.
  const bool ask_kitty = !answer.inside_multiplexer && multiplexer_named && version.has_value();
  if (!answer.answered || (!answer.inside_multiplexer && !ask_kitty)) {
    TakeTyped(direct, answer.typed);
    return answer;
  }
  // Each next reader reads on from where the last stopped, as the key decoder reads what they
  // hand on: a key begun as the last answer came ends in what comes next.
  if (ask_kitty) {
    host.WriteOutput(std::string(seq::kKittyGraphicsQuery) +
                     std::string(seq::kPrimaryAttributesQuery));
    TerminalReplyReader kitty(host.MonotonicMs() + kProbeDeadlineMs, 1);
    ReadOn(direct, kitty, answer.typed);
    ReadReplies(host, kitty);
    TakeTyped(kitty, answer.typed);
    answer.replies.kitty_graphics = kitty.Complete() && kitty.Replies().kitty_graphics;
    return answer;
  }
  // tmux said its pane passes nothing on: nothing would answer through it. Nor does it from a
  // pane that is not shown (another window, copy mode): the answers would be waited for in vain.
  if (answer.pane && (!answer.pane->passes_images || !answer.pane->shown)) {
    TakeTyped(direct, answer.typed);
    return answer;
  }
  // tmux answers the plain DA1 itself; the outer terminal's DA1 comes only through passthrough.
  host.WriteOutput(multiplexer.PassThrough(ProbeQuestions()) +
                   std::string(seq::kPrimaryAttributesQuery));
  TerminalReplyReader outer(host.MonotonicMs() + kProbeDeadlineMs, 2);
  ReadOn(direct, outer, answer.typed);
  ReadReplies(host, outer);
  TakeTyped(outer, answer.typed);
  answer.outer = outer.Replies();
  // An answer to a question that went only through tmux proves the passthrough even where the
  // outer terminal's DA1 did not come: tmux may take that DA1 for an answer to itself.
  answer.passthrough =
      outer.Complete() || answer.outer.kitty_graphics || answer.outer.sixel_geometry.has_value();
  return answer;
}

std::optional<std::string> AskTerminalVersion(Host& host, std::vector<TimedBytes>& typed) {
  host.WriteOutput(std::string(seq::kVersionQuery) + std::string(seq::kPrimaryAttributesQuery));
  TerminalReplyReader reader(host.MonotonicMs() + kProbeDeadlineMs, 1);
  ReadReplies(host, reader);
  TakeTyped(reader, typed);
  return reader.Complete() ? reader.Replies().version : std::nullopt;
}

}  // namespace murvex
