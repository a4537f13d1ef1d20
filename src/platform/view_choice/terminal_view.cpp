#include "platform/view_choice/terminal_view.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

#include "platform/terminal/terminal_probe.h"
#include "platform/terminal_codes/terminal_sequences.h"
#include "platform/views/terminal_grid/terminal_grid_view.h"
#include "platform/views/terminal_grid/terminal_traits.h"

namespace murvex {

namespace {

// How often a wait for tmux's answer about the pane looks whether it came.
constexpr int kPaneLookMs = 5;

void Append(std::vector<TimedBytes> bytes, std::vector<TimedBytes>& typed) {
  for (TimedBytes& entry : bytes) typed.push_back(std::move(entry));
}

// The grid of `before` shows the chart as one of `after` would: the same symbols and colours,
// and the same cells.
bool SameGrid(const TerminalProfile& before, const TerminalProfile& after) {
  return TraitsOf(before) == TraitsOf(after) && before.cell_reply == after.cell_reply &&
         before.text_area_reply == after.text_area_reply;
}

}  // namespace

TerminalView::TerminalView(Host& host, TerminalGraphics forced, Multiplexer& multiplexer)
    : host_(host), forced_(forced), multiplexer_(multiplexer) {}

bool TerminalView::CanShowGraphics() {
  return TerminalUnusable(host_, ProfileFromEnvironment(ReadTerminalEnvironment(host_))).empty();
}

bool TerminalView::Open(std::string& why) {
  if (!chosen_) chosen_ = Choose();
  if (!chosen_->Open(why)) return false;
  if (follow_) multiplexer_.Follow();
  return true;
}

void TerminalView::Refresh(const Surface& surface, const ScreenDelta& changes, std::string& keys) {
  if (!chosen_) return;
  if (probe_) ReadLateAnswers();
  const MultiplexerNews news =
      multiplexer_.NoticesFd() >= 0 ? multiplexer_.TakeNews() : MultiplexerNews{};
  if (news.terminal_came) terminal_unasked_ = true;
  // Nothing more will tell when the pane shows (the watch ended): the chart is drawn on.
  if (multiplexer_.NoticesFd() < 0) terminal_unasked_ = false;
  // tmux passes nothing from a pane that is not shown, answers included: a terminal that
  // attached, or a program that started, while another window was current is asked once the
  // chart's pane shows, and until then nothing is drawn for it.
  if (terminal_unasked_ && (news.terminal_came || news.pane_may_have_changed) && PaneShown()) {
    terminal_unasked_ = false;
    AskTheAttachedTerminal();
  } else if (!terminal_unasked_) {
    if (pixels_ != nullptr && news.pane_may_have_changed) pixels_->PaneMayHaveChanged();
    // Drawn on again with no terminal known to have come (the watch ended meanwhile).
    if (missed_changes_ && !multiplexer_.NoTerminalAttached()) DrawWholeAgain();
  }
  // tmux hands nothing on while no terminal is attached; the next one that attaches is asked,
  // and a new view draws the chart whole.
  missed_changes_ = multiplexer_.NoTerminalAttached() || terminal_unasked_;
  if (missed_changes_) return;
  chosen_->Refresh(surface, changes, keys);
}

bool TerminalView::PaneShown() {
  const std::optional<PaneInTerminal> pane = multiplexer_.AskPane();
  // tmux did not answer: the terminal is asked all the same, as at the start.
  return !pane || pane->shown;
}

void TerminalView::DrawWholeAgain() {
  std::string why;
  chosen_->Close();
  chosen_->Open(why);
}

std::vector<TimedBytes> TerminalView::TakeTypedWhileOpening() { return std::exchange(typed_, {}); }

void TerminalView::FocusChanged(bool regained) {
  if (chosen_) chosen_->FocusChanged(regained);
}

ScreenView::Wakeup TerminalView::WakeupSource() {
  Wakeup wakeup = chosen_ ? chosen_->WakeupSource() : Wakeup{};
  // The view is not refreshed while nothing is drawn: a redraw it has due would wake for nothing.
  if (missed_changes_) wakeup.max_wait_ms = -1;
  if (wakeup.fd < 0) wakeup.fd = multiplexer_.NoticesFd();
  if (probe_) {
    // The answers come on the keys' input: the next Refresh reads it, and the key wait only
    // wakes for it, or for the deadline. While tmux is asked about the pane nothing is asked of
    // the terminal: what comes is keys, and tmux's answer is looked for now and then.
    const int probe_ms = probe_->NeedsPane() ? kPaneLookMs : probe_->WaitMs(host_.MonotonicMs());
    wakeup.max_wait_ms = wakeup.max_wait_ms < 0 ? probe_ms : std::min(wakeup.max_wait_ms, probe_ms);
    wakeup.reads_input = !probe_->NeedsPane();
  }
  return wakeup;
}

void TerminalView::Close() {
  // Answers still to come would reach whoever reads the terminal next (the shell): they are
  // read first, till the deadline at most, and nothing more is asked. While tmux is asked about
  // the pane none is due.
  if (probe_ && !probe_->NeedsPane()) {
    probe_->AskNoMore();
    ReadProbeAnswers(host_, *probe_, UINT64_MAX);
  }
  probe_.reset();
  multiplexer_.StopFollowing();
  if (chosen_) chosen_->Close();
}

std::unique_ptr<ScreenView> TerminalView::Choose() {
  environment_ = ReadTerminalEnvironment(host_);
  profile_ = ProfileFromEnvironment(environment_);
  if (!PixelsWorthAsking(host_)) return std::make_unique<TerminalGridView>(host_, profile_);
  if (forced_ == TerminalGraphics::Blocks) {
    // Only the terminal's name, which tells the block symbols it draws itself; not waited for:
    // where it changes them, the grid draws again.
    probe_ = std::make_unique<TerminalProbe>(environment_, multiplexer_,
                                             TerminalProbe::Questions::NameOnly);
    host_.WriteOutput(probe_->Start(host_.MonotonicMs()));
    return std::make_unique<TerminalGridView>(host_, profile_);
  }
  // The questions are asked on the alternate screen, which is cleared after them: whatever a
  // terminal that does not know one shows for it goes with it.
  host_.SetTerminalRestore(std::string(seq::kStringTerminator) +
                           std::string(seq::kLeaveAlternateScreen) + std::string(seq::kShowCursor));
  host_.WriteOutput(std::string(seq::kEnterAlternateScreen) + std::string(seq::kHideCursor));
  probe_ = std::make_unique<TerminalProbe>(environment_, multiplexer_);
  const uint64_t start_ms = host_.MonotonicMs();
  host_.WriteOutput(probe_->Start(start_ms));
  ReadAnswers(start_ms + kFirstAnswersMs);
  // A key begun as the time ran out is read to its end, as the key decoder would: the rest of
  // its sequence may be on its way. The Esc time bounds it.
  while (probe_->HoldsAKey()) {
    const uint64_t now_ms = host_.MonotonicMs();
    ReadAnswers(now_ms + static_cast<uint64_t>(probe_->WaitMs(now_ms)));
  }
  host_.WriteOutput(std::string(seq::kStringTerminator) + std::string(seq::kClearScreen));
  // Not all in yet: the blocks show the chart until they are.
  if (!probe_->Done()) return std::make_unique<TerminalGridView>(host_, profile_);
  ProbeAnswer answer = probe_->TakeAnswer();
  probe_.reset();
  TakeAnswer(std::move(answer));
  return ViewFor(profile_);
}

void TerminalView::TakeAnswer(ProbeAnswer answer) {
  Append(std::move(answer.typed), typed_);
  follow_ = answer.inside_multiplexer && answer.pane.has_value();
  profile_ = CompleteProfile(ProfileFromEnvironment(environment_), answer);
  // Started in a pane that is not shown: tmux passed the questions on to nobody. The terminal is
  // asked once the pane shows, and nothing is drawn till then.
  terminal_unasked_ =
      answer.inside_multiplexer && answer.pane && answer.pane->passes_images && !answer.pane->shown;
}

void TerminalView::ReadAnswers(uint64_t until_ms) {
  while (!probe_->Done()) {
    ReadProbeAnswers(host_, *probe_, until_ms);
    if (!probe_->NeedsPane()) break;
    // tmux is asked on a thread of its own: one that hangs holds the chart up for no more than
    // the first screen's wait, and its 2-s rule still bounds it.
    if (!pane_.valid()) {
      pane_ = std::async(std::launch::async, [this] { return multiplexer_.AskPane(); });
    }
    // Looked for a little even where the time is up: a frame waits no longer than that.
    const uint64_t now_ms = host_.MonotonicMs();
    const uint64_t left_ms = std::clamp<uint64_t>(until_ms > now_ms ? until_ms - now_ms : 0,
                                                  kPaneLookMs, kProbeDeadlineMs);
    if (pane_.wait_for(std::chrono::milliseconds(left_ms)) != std::future_status::ready) break;
    const std::string questions = probe_->GivePane(pane_.get(), host_.MonotonicMs());
    if (!questions.empty()) host_.WriteOutput(questions);
  }
  Append(probe_->TakeTyped(), typed_);
}

void TerminalView::ReadLateAnswers() {
  ReadAnswers(host_.MonotonicMs());
  if (!probe_->Done()) return;
  const bool name_only = forced_ == TerminalGraphics::Blocks;
  ProbeAnswer answer = probe_->TakeAnswer();
  probe_.reset();
  const TerminalProfile shown = profile_;
  if (name_only) {
    Append(std::move(answer.typed), typed_);
    profile_ = NamedProfile(profile_, answer.answered ? answer.replies.version : std::nullopt);
  } else {
    TakeAnswer(std::move(answer));
  }
  if (follow_) multiplexer_.Follow();
  const bool blocks = ChooseTerminal(profile_, forced_, &multiplexer_).kind == TerminalKind::Blocks;
  if (blocks && SameGrid(shown, profile_)) return;
  ShowAnew();
}

std::unique_ptr<ScreenView> TerminalView::ViewFor(const TerminalProfile& profile) {
  std::unique_ptr<ScreenView> view =
      MakeTerminalView(ChooseTerminal(profile, forced_, &multiplexer_), host_, profile);
  pixels_ = dynamic_cast<PixelPictureView*>(view.get());
  return view;
}

void TerminalView::AskTheAttachedTerminal() {
  // Its answers would reach whoever reads the terminal now (the job was put in the background):
  // the view stays, drawn whole.
  if (!PixelsWorthAsking(host_)) {
    DrawWholeAgain();
    return;
  }
  // Asked while the old view still holds the screen, whose hand-back covers a signal meanwhile.
  ProbeAnswer answer = ProbeTerminal(host_, environment_, multiplexer_);
  for (TimedBytes& bytes : answer.typed) typed_.push_back(std::move(bytes));
  if (answer.inside_multiplexer && answer.pane) follow_ = true;
  profile_ = CompleteProfile(ProfileFromEnvironment(environment_), answer);
  ShowAnew();
}

void TerminalView::ShowAnew() {
  // The old view takes its picture off and hands the screen back; the new one takes it again
  // and draws the chart whole, of the same kind or another.
  chosen_->Close();
  chosen_ = ViewFor(profile_);
  std::string why;
  if (chosen_->Open(why)) return;
  // Kitty graphics without libpng: the blocks, which need nothing the first view did not.
  pixels_ = nullptr;
  chosen_ = std::make_unique<TerminalGridView>(host_, profile_);
  chosen_->Open(why);
}

bool PixelsWorthAsking(Host& host) {
  // The answers come on the terminal's input: read from elsewhere (a file, another terminal), they
  // would only be waited for, and left for the shell of the terminal that was asked.
  if (!host.InputIsTheOutputsTerminal()) return false;
  const TerminalProfile profile = ProfileFromEnvironment(ReadTerminalEnvironment(host));
  if (!profile.places_characters || profile.text_only) return false;
  return host.InTerminalForeground();
}

}  // namespace murvex
