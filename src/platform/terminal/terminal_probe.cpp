#include "platform/terminal/terminal_probe.h"

#include <algorithm>
#include <utility>

#include "platform/seams/host.h"
#include "platform/terminal/terminal_table.h"
#include "platform/terminal_codes/terminal_sequences.h"

namespace murvex {

namespace {

void Append(std::vector<TimedBytes> bytes, std::vector<TimedBytes>& typed) {
  for (TimedBytes& entry : bytes) typed.push_back(std::move(entry));
}

void Ask(Host& host, const std::string& questions) {
  if (!questions.empty()) host.WriteOutput(questions);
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

TerminalProbe::TerminalProbe(const TerminalEnvironment& environment, Multiplexer& multiplexer,
                             Questions questions)
    : multiplexer_(multiplexer),
      questions_(questions),
      tmux_named_(!environment.tmux.empty()),
      multiplexer_named_(MultiplexerNamed(environment)) {}

TerminalProbe::~TerminalProbe() = default;

std::string TerminalProbe::Start(uint64_t now_ms) {
  reader_ = std::make_unique<TerminalReplyReader>(now_ms + kProbeDeadlineMs, 1);
  if (questions_ == Questions::NameOnly) {
    return std::string(seq::kVersionQuery) + std::string(seq::kPrimaryAttributesQuery);
  }
  return ProbeQuestions(!multiplexer_named_);
}

std::string TerminalProbe::Feed(std::string_view bytes, uint64_t now_ms) {
  if (done_ || !reader_) return {};
  // Nothing is asked while tmux is asked about the pane: what comes is keys.
  if (stage_ == Stage::Pane) {
    if (!bytes.empty()) answer_.typed.push_back({std::string(bytes), now_ms});
    return {};
  }
  reader_->Feed(bytes, now_ms);
  if (!reader_->Finished(now_ms) && !input_ended_) return {};
  return NextStage(now_ms);
}

void TerminalProbe::InputEnded() { input_ended_ = true; }

int TerminalProbe::WaitMs(uint64_t now_ms) const {
  return done_ || !reader_ || input_ended_ || NeedsPane() ? 0 : reader_->WaitMs(now_ms);
}

std::vector<TimedBytes> TerminalProbe::TakeTyped() {
  std::vector<TimedBytes> typed = std::exchange(answer_.typed, {});
  if (!done_ && reader_) Append(reader_->TakeTypedSoFar(), typed);
  return typed;
}

ProbeAnswer TerminalProbe::TakeAnswer() { return std::exchange(answer_, {}); }

void TerminalProbe::Finish() {
  Append(reader_->TakeTyped(), answer_.typed);
  done_ = true;
}

void TerminalProbe::ReadOn(std::unique_ptr<TerminalReplyReader> next) {
  // Each next reader reads on from where the last stopped, as the key decoder reads what they
  // hand on: a key begun as the last answer came ends in what comes next.
  next->ContinueFrom(*reader_);
  Append(reader_->TakeTyped(), answer_.typed);
  reader_ = std::move(next);
}

std::string TerminalProbe::NextStage(uint64_t now_ms) {
  switch (stage_) {
    case Stage::Direct:
      return EndDirect(now_ms);
    case Stage::Pane:
      return {};
    case Stage::Kitty:
      answer_.replies.kitty_graphics = reader_->Complete() && reader_->Replies().kitty_graphics;
      break;
    case Stage::Outer:
      answer_.outer = reader_->Replies();
      // An answer to a question that went only through tmux proves the passthrough even where
      // the outer terminal's DA1 did not come: tmux may take that DA1 for an answer to itself.
      answer_.passthrough = reader_->Complete() || answer_.outer.kitty_graphics ||
                            answer_.outer.sixel_geometry.has_value();
      break;
  }
  Finish();
  return {};
}

std::string TerminalProbe::EndDirect(uint64_t now_ms) {
  answer_.answered = reader_->Complete();
  answer_.replies = reader_->Replies();
  // TMUX may have leaked from an outer session: the name XTVERSION gives decides, TMUX only
  // where the terminal gives none.
  const std::optional<std::string>& version = answer_.replies.version;
  const TerminalRow* named = version ? RowForVersion(*version) : nullptr;
  answer_.inside_multiplexer =
      version ? named != nullptr && named->multiplexer == MultiplexerKind::Tmux : tmux_named_;
  // tmux answers DA1 itself: where nothing came, no tmux passes the chart on (TMUX leaked from
  // elsewhere), and a tmux command that may hang is not run. Asked once here; the views ask
  // again only on events (a resize, the focus, tmux's notices).
  if (questions_ == Questions::All && tmux_named_ && answer_.answered &&
      answer_.inside_multiplexer && !ask_no_more_) {
    // Nothing is asked meanwhile: what comes is keys, handed on whole.
    Append(reader_->TakeTyped(), answer_.typed);
    stage_ = Stage::Pane;
    return {};
  }
  // A multiplexer named but the terminal named itself: it has still to be asked for kitty
  // graphics. Where nothing named itself, a multiplexer may be there: it is not asked.
  const bool ask_kitty = !answer_.inside_multiplexer && multiplexer_named_ && version.has_value();
  if (questions_ == Questions::NameOnly || !answer_.answered || ask_no_more_ ||
      (!answer_.inside_multiplexer && !ask_kitty)) {
    Finish();
    return {};
  }
  if (ask_kitty) {
    stage_ = Stage::Kitty;
    ReadOn(std::make_unique<TerminalReplyReader>(now_ms + kProbeDeadlineMs, 1));
    return std::string(seq::kKittyGraphicsQuery) + std::string(seq::kPrimaryAttributesQuery);
  }
  return GivePane(std::nullopt, now_ms);
}

std::string TerminalProbe::GivePane(std::optional<PaneInTerminal> pane, uint64_t now_ms) {
  if (done_) return {};
  answer_.pane = pane;
  // tmux said its pane passes nothing on: nothing would answer through it. Nor does it from a
  // pane that is not shown (another window, copy mode): the answers would be waited for in vain.
  if (answer_.pane && (!answer_.pane->passes_images || !answer_.pane->shown)) {
    Finish();
    return {};
  }
  // tmux answers the plain DA1 after the passthrough itself; the outer terminal's DA1 comes only
  // through it.
  stage_ = Stage::Outer;
  ReadOn(std::make_unique<TerminalReplyReader>(now_ms + kProbeDeadlineMs, 2));
  return multiplexer_.PassThrough(ProbeQuestions()) + std::string(seq::kPrimaryAttributesQuery);
}

void ReadProbeAnswers(Host& host, TerminalProbe& probe, uint64_t until_ms) {
  char buffer[512];
  bool read_on = true;  // once at least, and again at once after a read that filled the buffer
  while (!probe.Done() && !probe.NeedsPane()) {
    const uint64_t now_ms = host.MonotonicMs();
    if (host.InputEnded()) {
      probe.InputEnded();
      Ask(host, probe.Feed({}, now_ms));
      continue;
    }
    if (now_ms >= until_ms && !read_on) break;
    const int wait_ms =
        now_ms >= until_ms
            ? 0
            : static_cast<int>(std::min<uint64_t>(until_ms - now_ms, probe.WaitMs(now_ms)));
    const size_t count = host.ReadInput(buffer, sizeof buffer, wait_ms);
    read_on = count == sizeof buffer;
    Ask(host, probe.Feed(std::string_view(buffer, count), host.MonotonicMs()));
  }
}

ProbeAnswer ProbeTerminal(Host& host, const TerminalEnvironment& environment,
                          Multiplexer& multiplexer) {
  TerminalProbe probe(environment, multiplexer);
  Ask(host, probe.Start(host.MonotonicMs()));
  while (!probe.Done()) {
    ReadProbeAnswers(host, probe, UINT64_MAX);
    if (probe.NeedsPane()) Ask(host, probe.GivePane(multiplexer.AskPane(), host.MonotonicMs()));
  }
  return probe.TakeAnswer();
}

}  // namespace murvex
