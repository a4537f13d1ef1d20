#include "platform/views/terminal_pixels/pixel_picture_view.h"

#include "platform/screen/surface.h"
#include "platform/seams/host.h"
#include "platform/terminal_codes/terminal_sequences.h"

namespace murvex {

std::string PixelPictureView::ToTerminal(std::string_view sequence) const {
  if (Through()) return terminal_.multiplexer->PassThrough(sequence);
  return std::string(sequence);
}

std::string PixelPictureView::ToTerminalAt(int column, int row, std::string_view sequence) const {
  if (Through() && pane_) {
    std::string moved = seq::MoveCursor(pane_->left + column, pane_->top + row);
    moved += sequence;
    return terminal_.multiplexer->PassThrough(moved);
  }
  return seq::MoveCursor(column, row) + ToTerminal(sequence);
}

void PixelPictureView::AskPane() {
  if (!pane_) return;
  const std::optional<PaneInTerminal> now = terminal_.multiplexer->AskPane();
  // tmux did not answer in time: what it told last still holds best.
  if (!now) return;
  const bool could_draw = Drawable();
  const bool moved = now->left != pane_->left || now->top != pane_->top;
  pane_ = now;
  if (moved || (!could_draw && Drawable())) drawn_ = false;
}

void PixelPictureView::PaneMayHaveChanged() {
  if (open_) AskPane();
}

void PixelPictureView::TakeScreen() {
  // Written first on every way out: a string cut off half-way (an image) ends before anything
  // else, so that the rest is read as the sequences it is.
  std::string restore(seq::kStringTerminator);
  restore += EndCutImage();
  restore += EraseImages();
  if (Through()) restore += seq::kDisableFocusEvents;
  restore += seq::kResetAttributes;
  restore += seq::kLeaveAlternateScreen;
  restore += seq::kShowCursor;
  host_.SetTerminalRestore(restore);
  std::string take = std::string(seq::kEnterAlternateScreen) + std::string(seq::kHideCursor);
  // Only tmux wipes images as focus comes and goes; elsewhere focus reports would be noise.
  if (Through()) take += seq::kEnableFocusEvents;
  host_.WriteOutput(take);
}

void PixelPictureView::FocusChanged(bool regained) {
  if (!Through()) return;
  AskPane();
  if (regained) drawn_ = false;
}

bool PixelPictureView::Open(std::string& /*why*/) {
  if (open_) return true;
  // A resize noted before is answered by the placing below.
  host_.TakeTerminalResized();
  TakeScreen();
  open_ = true;
  // Opened again, it keeps what tmux told last.
  if (Through() && terminal_.pane && !pane_) pane_ = terminal_.pane;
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
    if (auto cell =
            CellSizeOf(columns, rows, {width, height}, terminal_.cell_size, terminal_.text_area)) {
      placement_ = PlacePicture(columns, rows, cell->size, terminal_.sixel_limit);
      if (placement_ && terminal_.whole_cells)
        placement_ = InWholeCells(*placement_, columns, rows);
    }
  }
  drawn_ = false;
  if (!placement_) {
    // Too small for pixels: the grid shows the chart, from scratch after every change of size;
    // it needs no focus reports, and its hand-back does not end them.
    std::string leave = EraseImages();
    if (Through()) leave += seq::kDisableFocusEvents;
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
    // After a stop the host handed the screen back: take it again, draw it all again. tmux
    // resizes a pane as its layout changes: where it now stands is asked first.
    AskPane();
    if (!grid_open_) TakeScreen();
    Place();
  }
  if (grid_open_) {
    grid_.Refresh(surface, changes, keys);
    return;
  }
  // tmux passes nothing on from a pane it does not show: the whole picture goes when it shows
  // again.
  if (!Drawable()) {
    drawn_ = false;
    return;
  }
  if (drawn_ && surface.version == drawn_version_) return;
  const PixelRect changed = changes.Bounds();
  std::string bytes;
  if (!drawn_ || again_at_next_change_) {
    bytes = DrawWhole(surface, *placement_);
    // tmux drops what a pane sends while a redraw of it is pending, as after a change of its
    // layout, and says nothing of it: a picture drawn on an event goes once more with the next
    // change of the screen, by when that redraw is done.
    again_at_next_change_ = !drawn_ && pane_.has_value();
  } else if (!changed.Empty()) {
    bytes = terminal_.whole_cells ? DrawWhole(surface, *placement_)
                                  : DrawPart(surface, *placement_, changed);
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
  if (Through()) leave += seq::kDisableFocusEvents;
  host_.WriteOutput(leave + std::string(seq::kResetAttributes) +
                    std::string(seq::kLeaveAlternateScreen) + std::string(seq::kShowCursor));
  host_.SetTerminalRestore({});
}

}  // namespace murvex
