#include "platform/view_choice/terminal_view.h"

#include <algorithm>
#include <utility>

#include "platform/terminal_codes/terminal_sequences.h"
#include "platform/views/kitty/kitty_view.h"
#include "platform/views/sixel/sixel_view.h"
#include "platform/views/terminal_grid/terminal_grid_view.h"

namespace murvex {

namespace {

bool HasSixelAttribute(const std::vector<int>& attributes) {
  return attributes.size() > 1 &&
         std::find(attributes.begin() + 1, attributes.end(), 4) != attributes.end();
}

}  // namespace

TerminalView::TerminalView(Host& host, TerminalGraphics forced, Multiplexer& multiplexer)
    : host_(host), forced_(forced), multiplexer_(multiplexer) {}

bool TerminalView::CanShowGraphics() { return TerminalGridView(host_).CanShowGraphics(); }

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

void TerminalView::FocusRegained() {
  if (chosen_) chosen_->FocusRegained();
}

void TerminalView::FocusLost() {
  if (chosen_) chosen_->FocusLost();
}

ScreenView::Wakeup TerminalView::WakeupSource() {
  Wakeup wakeup = chosen_ ? chosen_->WakeupSource() : Wakeup{};
  if (wakeup.fd < 0) wakeup.fd = multiplexer_.NoticesFd();
  return wakeup;
}

void TerminalView::Close() {
  multiplexer_.StopFollowing();
  if (chosen_) chosen_->Close();
}

std::unique_ptr<ScreenView> TerminalView::Choose() {
  environment_ = ReadTerminalEnvironment(host_);
  const bool worth_asking = PixelsWorthAsking(host_);
  if (forced_ == TerminalGraphics::Blocks || !worth_asking) {
    auto grid = std::make_unique<TerminalGridView>(host_);
    // Only the terminal's name, which tells the block symbols it draws itself.
    if (worth_asking) grid->SetAnsweredVersion(AskTerminalVersion(host_, typed_));
    return grid;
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
  // Started in a pane that is not shown: tmux passed the questions on to nobody. The terminal is
  // asked once the pane shows, and nothing is drawn till then.
  terminal_unasked_ =
      answer.inside_multiplexer && answer.pane && answer.pane->passes_images && !answer.pane->shown;
  return ViewFor(answer);
}

std::unique_ptr<ScreenView> TerminalView::ViewFor(const ProbeAnswer& answer) {
  pixels_ = nullptr;
  const TerminalChoice choice = ChooseTerminalKind(answer, forced_, &multiplexer_);
  const TerminalReplies& replies =
      answer.inside_multiplexer && answer.passthrough ? answer.outer : answer.replies;
  switch (choice.kind) {
    case TerminalKind::Kitty: {
      auto kitty = std::make_unique<KittyView>(host_, choice.terminal);
      pixels_ = kitty.get();
      return kitty;
    }
    case TerminalKind::Sixel: {
      auto sixel = std::make_unique<SixelView>(host_, choice.terminal);
      pixels_ = sixel.get();
      return sixel;
    }
    case TerminalKind::Blocks:
      break;
  }
  auto grid = std::make_unique<TerminalGridView>(host_);
  if (replies.direct_color.value_or(false)) grid->SetAnsweredDirectColor(true);
  // Inside tmux, tmux's own name: the characters go through tmux, which draws the outer
  // terminal's screen itself.
  grid->SetAnsweredVersion(answer.replies.version);
  if (replies.cell_size)
    grid->SetAnsweredCellSize(replies.cell_size->width, replies.cell_size->height);
  return grid;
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
  // The old view takes its picture off and hands the screen back; the new one takes it again
  // and draws the chart whole, of the same kind or another.
  chosen_->Close();
  chosen_ = ViewFor(answer);
  std::string why;
  if (chosen_->Open(why)) return;
  // Kitty graphics without libpng: the blocks, which need nothing the first view did not.
  pixels_ = nullptr;
  chosen_ = std::make_unique<TerminalGridView>(host_);
  chosen_->Open(why);
}

bool PixelsWorthAsking(Host& host) {
  // The answers come on the terminal's input: read from elsewhere (a file, another terminal), they
  // would only be waited for, and left for the shell of the terminal that was asked.
  if (!host.InputIsTheOutputsTerminal()) return false;
  const std::string term = ReadTerminalEnvironment(host).term;
  if (term == "dumb" || term == "linux") return false;
  return host.InTerminalForeground();
}

TerminalChoice ChooseTerminalKind(const ProbeAnswer& answer, TerminalGraphics forced,
                                  Multiplexer* multiplexer) {
  TerminalChoice choice;
  const bool outer = answer.inside_multiplexer && answer.passthrough;
  const TerminalReplies& replies = outer ? answer.outer : answer.replies;
  PixelTerminal& terminal = choice.terminal;
  terminal.cell_size = replies.cell_size;
  terminal.text_area = replies.text_area;
  if (answer.inside_multiplexer) {
    terminal.multiplexer = multiplexer;
    terminal.pane = answer.pane;
  }
  // tmux inside tmux: the outer one answers for itself, and passes on nothing it does not know.
  const bool nested_tmux = outer && replies.version && replies.version->starts_with("tmux");
  // konsole shows kitty images but ignores edits of them; kitty names itself.
  terminal.frame_edits = replies.version && replies.version->starts_with("kitty");
  // A terminal that refuses to tell its largest image shows what fits its window (0 x 0: no
  // limit but the window's).
  terminal.sixel_limit = replies.sixel_geometry_refused
                             ? PixelSize{}
                             : replies.sixel_geometry.value_or(kAssumedSixelLimit);
  const bool sixel_fits =
      replies.sixel_geometry_refused || (terminal.sixel_limit.width >= kSmallestPicture.width &&
                                         terminal.sixel_limit.height >= kSmallestPicture.height);
  if (forced == TerminalGraphics::Kitty) {
    choice.kind = TerminalKind::Kitty;
  } else if (forced == TerminalGraphics::Sixel) {
    choice.kind = TerminalKind::Sixel;
  } else if (forced == TerminalGraphics::Blocks || !answer.answered ||
             (answer.inside_multiplexer && !answer.passthrough) || nested_tmux) {
    choice.kind = TerminalKind::Blocks;
  } else if (replies.kitty_graphics) {
    choice.kind = TerminalKind::Kitty;
  } else if (!replies.primary_attributes.empty() &&
             HasSixelAttribute(replies.primary_attributes.back()) && sixel_fits) {
    choice.kind = TerminalKind::Sixel;
  }
  if (choice.kind != TerminalKind::Sixel) terminal.sixel_limit = {};
  if (choice.kind == TerminalKind::Blocks) terminal = {};
  return choice;
}

}  // namespace murvex
