// Which rows of the grid a change of the screen touches: a clock tick touches one row.
#pragma once

#include "platform/screen/screen_changes.h"
#include "platform/views/terminal_grid/grid_geometry.h"

namespace murvex {

struct CellRows {
  int first = 0;  // 0-based, both included; empty when last < first
  int last = -1;
  int Count() const { return last < first ? 0 : last - first + 1; }
  bool operator==(const CellRows&) const = default;
};

// The rows whose pixels or drawn characters differ; every row when the whole screen may differ.
CellRows ChangedCellRows(const ScreenDelta& changes, GridGeometry geometry = {});

}  // namespace murvex
