#include "platform/views/terminal_grid/terminal_grid_view.h"

#include "platform/screen/surface.h"
#include "platform/seams/host.h"
#include "platform/terminal_codes/terminal_sequences.h"

namespace murvex {

namespace {

std::string TakeScreen() {
  return std::string(seq::kEnterAlternateScreen) + std::string(seq::kHideCursor);
}

std::string HandBackScreen() {
  return std::string(seq::kResetAttributes) + std::string(seq::kLeaveAlternateScreen) +
         std::string(seq::kShowCursor);
}

}  // namespace

std::string TerminalGridView::Unusable() { return TerminalUnusable(host_, profile_); }

bool TerminalGridView::CanShowGraphics() { return Unusable().empty(); }

bool TerminalGridView::Open(std::string& why) {
  if (open_) return true;
  why = Unusable();
  if (!why.empty()) {
    why = "cannot show the chart on the terminal: " + why;
    return false;
  }
  writer_ = GridWriter(TraitsOf(profile_), CellAlphabet(host_));
  // A resize noted before the screen opens is answered by the restart below. The flag is taken
  // first, so that a stop and continue after the screen was taken is still seen by Refresh.
  host_.TakeTerminalResized();
  host_.SetTerminalRestore(HandBackScreen());
  host_.WriteOutput(TakeScreen());
  Restart();
  open_ = true;
  return true;
}

void TerminalGridView::Restart() {
  int columns = 0;
  int rows = 0;
  if (!host_.TerminalSize(columns, rows)) columns = rows = 0;
  // The cell's shape, by the one rule the pictures' cells follow too.
  int width = 0;
  int height = 0;
  if (!host_.TerminalPixelSize(width, height)) width = height = 0;
  const std::optional<CellSize> cell =
      CellSizeOf(columns, rows, {width, height}, profile_.cell_reply, profile_.text_area_reply);
  const GridGeometry geometry =
      ChartGeometry(columns, rows, cell ? cell->size.width : 0, cell ? cell->size.height : 0);
  if (geometry != grid_.geometry) grid_ = Grid(geometry);
  writer_.Restart(columns, rows);
  rebuild_all_ = true;
  drawn_ = false;
}

void TerminalGridView::Refresh(const Surface& surface, const ScreenDelta& changes,
                               std::string& /*keys*/) {
  if (!open_) return;
  if (host_.TakeTerminalResized()) {
    // After a stop the host handed the screen back; taking it again is harmless otherwise.
    host_.WriteOutput(TakeScreen());
    Restart();
  }
  if (drawn_ && surface.version == drawn_version_) return;
  const GridGeometry geometry = grid_.geometry;
  const bool rebuild_whole = rebuild_all_;
  const CellRows rows =
      rebuild_whole ? CellRows{0, geometry.rows - 1} : ChangedCellRows(changes, geometry);
  rebuild_all_ = false;
  // Which colours draw lines is a matter of the whole screen: it is weighed again when much of
  // the screen changed, not for a tick of the clock.
  const bool much_changed = rebuild_whole || rows.Count() > geometry.rows / 4;
  if (much_changed) line_colors_ = LineColors(surface);
  RebuildGridRows(grid_, surface, line_colors_, rows.first, rows.last, writer_.Symbols(),
                  much_changed ? nullptr : &changes);
  const std::string bytes = writer_.Update(grid_, surface, rows);
  if (!bytes.empty()) host_.WriteOutput(bytes);
  drawn_ = true;
  drawn_version_ = surface.version;
}

void TerminalGridView::Close() {
  if (!open_) return;
  open_ = false;
  host_.WriteOutput(HandBackScreen());
  host_.SetTerminalRestore({});
}

}  // namespace murvex
