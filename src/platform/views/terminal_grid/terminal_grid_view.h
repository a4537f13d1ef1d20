// Shows the graphics screen on the terminal itself, in its character cells (the largest chart that
// fits, GridGeometry): for
// terminals without pixel graphics, tmux, screen and SSH sessions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/seams/screen_view.h"
#include "platform/views/terminal_grid/changed_rows.h"
#include "platform/views/terminal_grid/grid_cells.h"
#include "platform/views/terminal_grid/grid_writer.h"
#include "platform/views/terminal_grid/terminal_traits.h"

namespace murvex {

class Host;

class TerminalGridView final : public ScreenView {
 public:
  TerminalGridView(Host& host, const TerminalProfile& profile)
      : host_(host), profile_(profile), writer_(TerminalTraits{}) {}

  // Standard output is a terminal that can place characters.
  bool CanShowGraphics() override;
  // Takes the alternate screen and hides the cursor; the host hands both back on every way out.
  bool Open(std::string& why) override;
  // Sends the cells that changed; the whole grid again after a resize or a
  // return from a stop. Typed keys come from the terminal itself, so none are added here.
  void Refresh(const Surface& surface, const ScreenDelta& changes, std::string& keys) override;
  // Back to the normal screen, with the cursor shown.
  void Close() override;
  bool ShowsOnTheTerminal() const override { return true; }

 private:
  // Why the terminal cannot show the grid; empty when it can.
  std::string Unusable();
  void Restart();

  Host& host_;
  TerminalProfile profile_;
  GridWriter writer_;
  bool open_ = false;
  bool drawn_ = false;  // the writer has sent a grid since the last restart
  uint64_t drawn_version_ = 0;
  // The grid as last built, and what it needs to be built again where the surface changed.
  Grid grid_;
  bool rebuild_all_ = true;  // changes went by unseen (closed): every row is built again
  std::array<bool, 16> line_colors_{};
};

}  // namespace murvex
