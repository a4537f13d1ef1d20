#include "platform/view_choice/terminal_view.h"

#include <utility>

#include "platform/terminal/terminal_probe.h"
#include "platform/terminal_codes/terminal_sequences.h"
#include "platform/views/terminal_grid/terminal_grid_view.h"
#include "platform/views/terminal_grid/terminal_traits.h"

namespace murvex {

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
  return wakeup;
}

void TerminalView::Close() {
  multiplexer_.StopFollowing();
  if (chosen_) chosen_->Close();
}

std::unique_ptr<ScreenView> TerminalView::Choose() {
  environment_ = ReadTerminalEnvironment(host_);
  profile_ = ProfileFromEnvironment(environment_);
  const bool worth_asking = PixelsWorthAsking(host_);
  if (forced_ == TerminalGraphics::Blocks || !worth_asking) {
    // Only the terminal's name, which tells the block symbols it draws itself.
    if (worth_asking) profile_ = NamedProfile(profile_, AskTerminalVersion(host_, typed_));
    return std::make_unique<TerminalGridView>(host_, profile_);
  }
  // The questions are asked on the alternate screen, which is cleared after them: whatever a
  // terminal that does not know one shows for it goes with it.
  host_.SetTerminalRestore(std::string(seq::kStringTerminator) +
                           std::string(seq::kLeaveAlternateScreen) + std::string(seq::kShowCursor));
  host_.WriteOutput(std::string(seq::kEnterAlternateScreen) + std::string(seq::kHideCursor));
  ProbeAnswer answer = ProbeTerminal(host_, environment_, multiplexer_);
  host_.WriteOutput(std::string(seq::kStringTerminator) + std::string(seq::kClearScreen));
  typed_ = std::move(answer.typed);
  follow_ = answer.inside_multiplexer && answer.pane.has_value();
  profile_ = CompleteProfile(profile_, answer);
  // Started in a pane that is not shown: tmux passed the questions on to nobody. The terminal is
  // asked once the pane shows, and nothing is drawn till then.
  terminal_unasked_ =
      answer.inside_multiplexer && answer.pane && answer.pane->passes_images && !answer.pane->shown;
  return ViewFor(profile_);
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
