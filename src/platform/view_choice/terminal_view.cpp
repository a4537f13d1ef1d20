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

bool TerminalView::CanShowGraphics() { return TerminalGridView(host_).CanShowGraphics(); }

bool TerminalView::Open(std::string& why) {
  if (!chosen_) chosen_ = Choose();
  return chosen_->Open(why);
}

void TerminalView::Refresh(const Surface& surface, const ScreenDelta& changes, std::string& keys) {
  if (chosen_) chosen_->Refresh(surface, changes, keys);
}

std::vector<TimedBytes> TerminalView::TakeTypedWhileOpening() { return std::exchange(typed_, {}); }

void TerminalView::FocusRegained() {
  if (chosen_) chosen_->FocusRegained();
}

void TerminalView::FocusLost() {
  if (chosen_) chosen_->FocusLost();
}

ScreenView::Wakeup TerminalView::WakeupSource() {
  return chosen_ ? chosen_->WakeupSource() : Wakeup{};
}

void TerminalView::Close() {
  if (chosen_) chosen_->Close();
}

std::unique_ptr<ScreenView> TerminalView::Choose() {
  if (forced_ == TerminalGraphics::Blocks || !PixelsWorthAsking(host_)) {
    auto grid = std::make_unique<TerminalGridView>(host_);
    // Only the terminal's name, which tells the block symbols it draws itself.
    if (PixelsWorthAsking(host_)) grid->SetAnsweredVersion(AskTerminalVersion(host_, typed_));
    return grid;
  }
  // The questions are asked on the alternate screen, which is cleared after them: whatever a
  // terminal that does not know one shows for it goes with it.
  host_.SetTerminalRestore(std::string(seq::kStringTerminator) +
                           std::string(seq::kLeaveAlternateScreen) + std::string(seq::kShowCursor));
  host_.WriteOutput(std::string(seq::kEnterAlternateScreen) + std::string(seq::kHideCursor));
  ProbeAnswer answer = ProbeTerminal(host_);
  host_.WriteOutput(std::string(seq::kStringTerminator) + std::string(seq::kClearScreen));
  typed_ = std::move(answer.typed);
  const TerminalChoice choice = ChooseTerminalKind(answer, forced_);
  const TerminalReplies& replies =
      answer.inside_tmux && answer.passthrough ? answer.outer : answer.replies;
  switch (choice.kind) {
    case TerminalKind::Kitty:
      return std::make_unique<KittyView>(host_, choice.terminal);
    case TerminalKind::Sixel:
      return std::make_unique<SixelView>(host_, choice.terminal);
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

bool PixelsWorthAsking(Host& host) {
  // The answers come on the terminal's input: read from elsewhere (a file, another terminal), they
  // would only be waited for, and left for the shell of the terminal that was asked.
  if (!host.InputIsTheOutputsTerminal()) return false;
  const std::string term = host.Environment("TERM");
  if (term == "dumb" || term == "linux") return false;
  return host.InTerminalForeground();
}

TerminalChoice ChooseTerminalKind(const ProbeAnswer& answer, TerminalGraphics forced) {
  TerminalChoice choice;
  const bool outer = answer.inside_tmux && answer.passthrough;
  const TerminalReplies& replies = outer ? answer.outer : answer.replies;
  PixelTerminal& terminal = choice.terminal;
  terminal.cell_size = replies.cell_size;
  terminal.text_area = replies.text_area;
  terminal.through_tmux = answer.inside_tmux;
  if (answer.inside_tmux) terminal.tmux_pane = answer.pane;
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
             (answer.inside_tmux && !answer.passthrough) || nested_tmux) {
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
