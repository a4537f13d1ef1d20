// The only way the drawing operations change the screen. Every change passes here, so that the
// version grows and the record of drawn characters stays true in one place.
//
// While the graphics screen is closed no pixel and no record changes; the palette and the
// clearing serve the screen's own start and end.
#pragma once

#include <cstdint>

#include "platform/screen/surface.h"

namespace murvex {

// A pixel of a line, bar, fill or arc. Off-screen pixels are cut off. A change of colour inside
// the cell of a drawn character removes that character's record: what it showed is gone.
void PutPixel(int x, int y, uint8_t color);
// PutPixel for the pixels from (left, y) to (right, y), colours[i] for x = left + i; the fast way
// for fills.
void PutRow(int y, int left, int right, const uint8_t* colors);
// A pixel of a character's glyph: it keeps the records of the characters around it.
void PutGlyphPixel(int x, int y, uint8_t color);
// Records a character drawn with its whole cell on the screen; replaces a record at the same
// corner.
void MarkGlyph(const GlyphMark& mark);
// Records that a fill laid pattern `pattern` (numbers of 16 and more are not kept).
void MarkFillPattern(uint8_t pattern);
void SetPaletteEntry(int entry, uint8_t ega_value);

// Whether the drawing operations draw: the screen is open, and a view shows it or something keeps
// it. A run whose screen nobody can see makes the same calls and is spared their pixels.
bool PixelsDrawn();

// For the screen's own life, regardless of whether it is open: every pixel colour 0, no records.
void ClearSurface();

}  // namespace murvex
