// What the views that show the chart as pixels on a terminal (kitty graphics, sixel) share: the
// picture placed in the terminal, drawn whole at first and after a resize, then only where the
// screen changed; the grid instead while the terminal is too small for pixels.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/seams/multiplexer.h"
#include "platform/seams/screen_view.h"
#include "platform/views/terminal_grid/terminal_grid_view.h"
#include "platform/views/terminal_pixels/picture_geometry.h"

namespace murvex {

class Host;

// What the terminal told, for drawing on it.
struct PixelTerminal {
  // The replies that tell the cell size (CSI 16 t, CSI 14 t); the view asks the host first.
  std::optional<PixelSize> cell_size;
  std::optional<PixelSize> text_area;
  PixelSize sixel_limit;     // the largest sixel image; 0 x 0: none but the window (kitty)
  bool frame_edits = false;  // kitty: the terminal edits a shown image in place (a=f)
  // A multiplexer takes the sixel itself (tmux 3.4 and later built with it): it stretches each
  // image to whole cells and keeps only its last few, so the picture is whole cells in size and
  // every change sends it whole.
  bool whole_cells = false;
  // Where not null, every image goes through this multiplexer (tmux's passthrough).
  Multiplexer* multiplexer = nullptr;
  // The pane the program runs in, where the multiplexer could be asked: images are placed in the
  // outer terminal's cells, and nothing is drawn while the pane is not shown.
  std::optional<PaneInTerminal> pane;
  bool operator==(const PixelTerminal&) const = default;
};

class PixelPictureView : public ScreenView {
 public:
  // `profile`: the terminal's, for the grid that shows the chart while the terminal is too small.
  PixelPictureView(Host& host, PixelTerminal terminal, const TerminalProfile& profile)
      : host_(host), terminal_(terminal), grid_(host, profile) {}

  bool CanShowGraphics() override { return true; }
  // Takes the alternate screen and hides the cursor; the host hands both back (and ends an image
  // cut off half-way) on every way out.
  bool Open(std::string& why) override;
  void Refresh(const Surface& surface, const ScreenDelta& changes, std::string& keys) override;
  void Close() override;
  bool ShowsOnTheTerminal() const override { return true; }
  // Through tmux, the whole picture is drawn again once tmux's redraw is done: tmux redraws a
  // pane that regains the focus from its own copy of the text, which holds no image. tmux is
  // asked where the pane is and whether it shows, as the focus comes and goes.
  void FocusChanged(bool regained) override;
  // Through a multiplexer, its notices told of a window or pane chosen, a layout or mode changed:
  // it is asked about the pane again, and the whole picture is drawn again once the redraw that
  // tmux makes of its own after such a change is done.
  void PaneMayHaveChanged();
  // While a redraw of the whole picture is due, how long until it is.
  Wakeup WakeupSource() override;

  // Where the picture stands now; nothing while the grid shows the chart.
  const std::optional<PicturePlacement>& Placement() const { return placement_; }
  // The pane as the multiplexer last told it; nothing outside one or where it cannot be asked.
  const std::optional<PaneInTerminal>& Pane() const { return pane_; }

  // The bytes that draw the whole picture at its place.
  virtual std::string DrawWhole(const Surface& surface, const PicturePlacement& placement) = 0;
  // The bytes that draw the part of the picture showing `screen_part` (screen pixels).
  virtual std::string DrawPart(const Surface& surface, const PicturePlacement& placement,
                               const PixelRect& screen_part) = 0;

 protected:
  // The bytes that take every image this view sent off the terminal (none for sixel: clearing
  // the screen does).
  virtual std::string EraseImages() { return {}; }
  // The bytes, after the string terminator, that end an image cut off between two of its parts
  // (none for sixel: the terminator ends it).
  virtual std::string EndCutImage() { return {}; }

  // An image sequence as the terminal must receive it: through tmux when inside it.
  std::string ToTerminal(std::string_view sequence) const;
  // The same, with the cursor put first at 1-based cell (column, row) of the program's terminal.
  // Through tmux the move travels inside the passthrough, in the outer terminal's cells: the
  // outer cursor is wherever tmux last left it, in whichever pane is active.
  std::string ToTerminalAt(int column, int row, std::string_view sequence) const;
  const PixelTerminal& Terminal() const { return terminal_; }
  // Through tmux, the bytes that erase every cell of the pane in the outer terminal, images in
  // them included, where the picture was placed anew or the pane moved since it was last drawn
  // whole; nothing elsewhere.
  std::string ErasePane() const;

 private:
  void TakeScreen();
  // Asks tmux again where the pane is and whether it shows; the whole picture is drawn again
  // where it moved or shows again.
  void AskPane();
  // Images can reach the terminal now: outside tmux, or its pane is shown with passthrough on.
  bool Drawable() const { return !pane_ || (pane_->shown && pane_->passes_images); }
  bool Through() const { return terminal_.multiplexer != nullptr; }
  // Places the picture in the terminal as it is now: the picture from scratch, or the grid.
  void Place();
  // Through tmux: tmux redraws the pane from its own copy of the text, which wipes a sixel
  // picture, and drops what the pane sends while that redraw is pending. The whole picture is
  // drawn once tmux is done, and nothing before.
  void DrawWholeAfterTmuxRedraw();
  // A due redraw's time has come: the whole picture is to be drawn now.
  bool RedrawDueNow();
  // tmux told of a size of the pane other than the one the picture was placed for.
  bool ResizeComing() const;

  Host& host_;
  PixelTerminal terminal_;
  TerminalGridView grid_;
  bool open_ = false;
  bool grid_open_ = false;
  std::optional<PicturePlacement> placement_;
  bool drawn_ = false;
  uint64_t drawn_version_ = 0;
  std::optional<PaneInTerminal> pane_;
  // Through tmux, in the host's monotonic milliseconds (0: none due): nothing is drawn until
  // `draw_at_ms_`, when the whole picture goes; it goes once more at `again_at_ms_`, for a redraw
  // of tmux's that waited for the terminal to take in what came before.
  uint64_t draw_at_ms_ = 0;
  uint64_t again_at_ms_ = 0;
  // tmux told of a size of the pane that the terminal does not have yet: nothing is drawn until
  // the resize comes.
  bool resize_coming_ = false;
  // The picture was placed anew or the pane moved: what was shown before may lie outside it.
  bool erase_pane_ = false;
  int placed_columns_ = 0;  // the terminal's size in cells as the picture was placed; 0: unknown
  int placed_rows_ = 0;
};

}  // namespace murvex
