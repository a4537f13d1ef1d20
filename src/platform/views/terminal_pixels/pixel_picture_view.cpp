#include "platform/views/terminal_pixels/pixel_picture_view.h"

#include "platform/screen/surface.h"
#include "platform/seams/host.h"
#include "platform/terminal_codes/terminal_sequences.h"

namespace murvex {

namespace {

// tmux redraws in the same turn of its loop as it tells of the change, unless the terminal has
// not yet taken in what came before (a whole picture just sent): then the redraw waits for it.
// A picture drawn this long after the notice held in xterm in every try; the second one covers
// a redraw that waited.
constexpr uint64_t kTmuxRedrawDoneMs = 50;
constexpr uint64_t kTmuxDeferredRedrawDoneMs = 500;

}  // namespace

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

std::string PixelPictureView::ErasePane() const {
  if (!Through() || !pane_ || !erase_pane_) return {};
  // Erasing characters takes a sixel image off the cells it erases in xterm, where a clear that
  // tmux makes of the pane (or its own redraw) at times leaves part of a larger picture behind.
  const std::string erase = "\x1b[" + std::to_string(pane_->columns) + "X";
  std::string rows;
  for (int row = 0; row < pane_->rows; ++row)
    rows += seq::MoveCursor(pane_->left + 1, pane_->top + row + 1) + erase;
  return terminal_.multiplexer->PassThrough(rows);
}

void PixelPictureView::AskPane() {
  if (!pane_) return;
  const std::optional<PaneInTerminal> now = terminal_.multiplexer->AskPane();
  // tmux did not answer in time: what it told last still holds best.
  if (!now) return;
  const bool could_draw = Drawable();
  const bool moved = now->left != pane_->left || now->top != pane_->top;
  pane_ = now;
  if (moved) erase_pane_ = true;
  if (moved || (!could_draw && Drawable())) drawn_ = false;
}

void PixelPictureView::PaneMayHaveChanged() {
  if (!open_) return;
  AskPane();
  resize_coming_ = ResizeComing();
  DrawWholeAfterTmuxRedraw();
}

void PixelPictureView::DrawWholeAfterTmuxRedraw() {
  if (!Through()) return;
  const uint64_t now_ms = host_.MonotonicMs();
  // Changes that come close together (a layout changed, its pane chosen) each put the redraw
  // off: tmux redraws after the last of them.
  draw_at_ms_ = now_ms + kTmuxRedrawDoneMs;
  again_at_ms_ = now_ms + kTmuxDeferredRedrawDoneMs;
}

bool PixelPictureView::RedrawDueNow() {
  const uint64_t now_ms = host_.MonotonicMs();
  // Both may have passed in one wait: the picture goes once.
  bool due = false;
  for (uint64_t* at_ms : {&draw_at_ms_, &again_at_ms_}) {
    if (*at_ms != 0 && now_ms >= *at_ms) {
      *at_ms = 0;
      due = true;
    }
  }
  return due;
}

bool PixelPictureView::ResizeComing() const {
  // Against the size the picture was placed for: the terminal may have its new size before the
  // resize is noted.
  return pane_ && placed_columns_ > 0 &&
         (pane_->columns != placed_columns_ || pane_->rows != placed_rows_);
}

ScreenView::Wakeup PixelPictureView::WakeupSource() {
  const uint64_t due_ms = draw_at_ms_ != 0 ? draw_at_ms_ : again_at_ms_;
  if (!open_ || due_ms == 0) return {};
  const uint64_t now_ms = host_.MonotonicMs();
  return {.fd = -1, .max_wait_ms = due_ms > now_ms ? static_cast<int>(due_ms - now_ms) : 0};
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
  if (regained) DrawWholeAfterTmuxRedraw();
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
  // tmux redraws a pane that takes its alternate screen, and may drop what comes with it: the
  // picture goes at once, and once more later.
  if (Through()) again_at_ms_ = host_.MonotonicMs() + kTmuxDeferredRedrawDoneMs;
  return true;
}

void PixelPictureView::Place() {
  int columns = 0;
  int rows = 0;
  int width = 0;
  int height = 0;
  placement_.reset();
  placed_columns_ = placed_rows_ = 0;
  if (host_.TerminalSize(columns, rows)) {
    placed_columns_ = columns;
    placed_rows_ = rows;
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
  erase_pane_ = true;
  host_.WriteOutput(EraseImages() + std::string(seq::kClearScreen));
}

void PixelPictureView::Refresh(const Surface& surface, const ScreenDelta& changes,
                               std::string& keys) {
  if (!open_) return;
  if (host_.TakeTerminalResized()) {
    // After a stop the host handed the screen back: take it again, draw it all again. tmux
    // resizes a pane as its layout changes: where it now stands is asked first.
    AskPane();
    resize_coming_ = false;
    if (!grid_open_) TakeScreen();
    Place();
    DrawWholeAfterTmuxRedraw();
  }
  // Also while the grid shows or the pane is hidden, so that no due time stays behind to wake for.
  if (RedrawDueNow()) {
    drawn_ = false;
    // The images taken off as the grid took over may have been dropped with tmux's redraw.
    if (grid_open_) host_.WriteOutput(EraseImages());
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
  // Sent before tmux's own redraw, it would be dropped or wiped, and would put that redraw off
  // until the terminal has taken it in.
  if (draw_at_ms_ != 0) return;
  // tmux resizes the pane a while after it tells of the new layout, at times later than both
  // redraws due: drawn at the old size, the picture would lie over the neighbours, which tmux
  // has redrawn already. The resize draws it.
  if (!drawn_ && resize_coming_) return;
  if (drawn_ && surface.version == drawn_version_) return;
  const PixelRect changed = changes.Bounds();
  std::string bytes;
  if (!drawn_) {
    bytes = DrawWhole(surface, *placement_);
    erase_pane_ = false;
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
  draw_at_ms_ = again_at_ms_ = 0;
  if (grid_open_) {
    grid_.Close();
    grid_open_ = false;
    return;
  }
  // The shell's text comes back from tmux's copy, which holds no image to wipe a sixel picture.
  erase_pane_ = true;
  std::string leave = ErasePane() + EraseImages();
  if (Through()) leave += seq::kDisableFocusEvents;
  host_.WriteOutput(leave + std::string(seq::kResetAttributes) +
                    std::string(seq::kLeaveAlternateScreen) + std::string(seq::kShowCursor));
  host_.SetTerminalRestore({});
}

}  // namespace murvex
