#include "platform/graph/drawing_state.h"

namespace murvex {

DrawingState Drawing;

void ResetDrawingState() { Drawing = DrawingState{}; }

// Colours above 15 count by their low four bits, as the 16-colour hardware takes them.
void SetColor(uint16_t color) { Drawing.color = static_cast<uint8_t>(color & 15U); }

// Pattern numbers are kept as given; fill_patterns decides what an unknown one paints.
void SetFillStyle(uint16_t pattern, uint16_t color) {
  Drawing.fill_pattern = static_cast<uint8_t>(pattern > 0xFF ? 0xFF : pattern);
  Drawing.fill_color = static_cast<uint8_t>(color & 15U);
}

}  // namespace murvex
