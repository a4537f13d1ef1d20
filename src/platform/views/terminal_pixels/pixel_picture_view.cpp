#include "platform/views/terminal_pixels/pixel_picture_view.h"

#include "platform/screen/surface.h"
#include "platform/seams/host.h"
#include "platform/terminal_codes/terminal_sequences.h"

namespace murvex {

std::string PixelPictureView::ToTerminal(std::string_view sequence) const {
  if (terminal_.through_tmux) return seq::TmuxPassthrough(sequence);
  return std::string(sequence);
}

void PixelPictureView::TakeScreen() {
  // Written first on every way out: a string cut off half-way (an image) ends before anything
  // else, so that the rest is read as the sequences it is.
  std::string restore(seq::kStringTerminator);
  restore += EndCutImage();
  restore += EraseImages();
  if (terminal_.through_tmux) restore += seq::kDisableFocusEvents;
  restore += seq::kResetAttributes;
  restore += seq::kLeaveAlternateScreen;
  restore += seq::kShowCursor;
  host_.SetTerminalRestore(restore);
  std::string take = std::string(seq::kEnterAlternateScreen) + std::string(seq::kHideCursor);
  // Only tmux wipes images as focus comes and goes; elsewhere focus reports would be noise.
  if (terminal_.through_tmux) take += seq::kEnableFocusEvents;
  host_.WriteOutput(take);
}

void PixelPictureView::FocusRegained() {
  if (terminal_.through_tmux) drawn_ = false;
}

bool PixelPictureView::Open(std::string& /*why*/) {
  if (open_) return true;
  // A resize noted before is answered by the placing below.
  host_.TakeTerminalResized();
  TakeScreen();
  open_ = true;
  Place();
  return true;
}

void PixelPictureView::Place() {
  int columns = 0;
  int rows = 0;
  int width = 0;
  int height = 0;
  placement_.reset();
  if (host_.TerminalSize(columns, rows)) {
    if (!host_.TerminalPixelSize(width, height)) width = height = 0;
    TerminalReplies replies;
    replies.cell_size = terminal_.cell_size;
    replies.text_area = terminal_.text_area;
    if (auto cell = CellSizeOf(columns, rows, {width, height}, replies)) {
      placement_ = PlacePicture(columns, rows, *cell, terminal_.sixel_limit);
    }
  }
  drawn_ = false;
  if (!placement_) {
    // Too small for pixels: the grid shows the chart, from scratch after every change of size;
    // it needs no focus reports, and its hand-back does not end them.
    std::string leave = EraseImages();
    if (terminal_.through_tmux) leave += seq::kDisableFocusEvents;
    host_.WriteOutput(leave);
    if (grid_open_) grid_.Close();
    std::string unused;
    grid_open_ = grid_.Open(unused);
    return;
  }
  if (grid_open_) {
    grid_.Close();
    grid_open_ = false;
    TakeScreen();
  }
  host_.WriteOutput(EraseImages() + std::string(seq::kClearScreen));
}

void PixelPictureView::Refresh(const Surface& surface, const ScreenDelta& changes,
                               std::string& keys) {
  if (!open_) return;
  if (host_.TakeTerminalResized()) {
    // After a stop the host handed the screen back: take it again, draw it all again.
    if (!grid_open_) TakeScreen();
    Place();
  }
  if (grid_open_) {
    grid_.Refresh(surface, changes, keys);
    return;
  }
  if (drawn_ && surface.version == drawn_version_) return;
  const PixelRect changed = changes.Bounds();
  std::string bytes;
  if (!drawn_) {
    bytes = seq::MoveCursor(placement_->column, placement_->row) + DrawWhole(surface, *placement_);
  } else if (!changed.Empty()) {
    bytes = DrawPart(surface, *placement_, changed);
  }
  if (!bytes.empty()) host_.WriteOutput(bytes);
  drawn_ = true;
  drawn_version_ = surface.version;
}

void PixelPictureView::Close() {
  if (!open_) return;
  open_ = false;
  if (grid_open_) {
    grid_.Close();
    grid_open_ = false;
    return;
  }
  std::string leave = EraseImages();
  if (terminal_.through_tmux) leave += seq::kDisableFocusEvents;
  host_.WriteOutput(leave + std::string(seq::kResetAttributes) +
                    std::string(seq::kLeaveAlternateScreen) + std::string(seq::kShowCursor));
  host_.SetTerminalRestore({});
}

}  // namespace murvex
