// The graphics library the chart is drawn with: the operations, names and argument orders of the
// classic PC graphics library, over the 640 x 350, 16-colour surface of graph/surface.h.
//
// Coordinates are taken as signed 16-bit numbers and colours by their low four bits. While the
// screen is not open the drawing operations and SetBkColor change nothing.
#pragma once

#include <cstdint>
#include <string_view>

namespace murvex {

// Display drivers and modes.
inline constexpr int16_t Detect = 0;
inline constexpr int16_t EGA = 3;
inline constexpr int16_t VGA = 9;
inline constexpr int16_t EGAHi = 1;
inline constexpr int16_t VGAMed = 1;
// DetectGraph's answer when nothing can show a graphics screen.
inline constexpr int16_t grNotDetected = -2;

// Colour numbers.
enum Colors : uint8_t {
  Black = 0,
  Blue = 1,
  Green = 2,
  Cyan = 3,
  Red = 4,
  Magenta = 5,
  Brown = 6,
  LightGray = 7,
  DarkGray = 8,
  LightBlue = 9,
  LightGreen = 10,
  LightCyan = 11,
  LightRed = 12,
  LightMagenta = 13,
  Yellow = 14,
  White = 15,
};

// Fill-pattern numbers.
enum FillPatterns : uint8_t {
  EmptyFill = 0,
  SolidFill = 1,
  LineFill = 2,
  SlashFill = 4,
  BkSlashFill = 5,
  XHatchFill = 8,
  CloseDotFill = 11,
};

// The EGA/VGA display driver, built into the program so that no driver file is read.
struct BgiDriver {
  const char* name;
};
extern const BgiDriver EgaVgaDriver;

// Returns the driver's number, or a negative error code.
int16_t RegisterBGIdriver(const BgiDriver* driver);
// Reports the adapter found (VGA when a window or terminal can show the screen, grNotDetected
// when none can) and its best mode; changes nothing on the screen.
void DetectGraph(int16_t& driver, int16_t& mode);
// Not the graphics library's: what the screen is of, for the view to name (a window's title), given
// to the view as InitGraph opens it; empty: nothing.
void SetGraphCaption(std::string_view caption);
// Opens the graphics screen through the run's view. The path is where a driver file would be
// looked for; it is not used. When the view cannot start, the screen stays closed and the next
// GraphDefaults reports it.
void InitGraph(int16_t& driver, int16_t& mode, std::string_view path);
// Resets the drawing state. On a screen that is not open: writes the library's error line to
// standard output and ends the program with exit code 1.
void GraphDefaults();
void SetBkColor(uint16_t color);
void SetColor(uint16_t color);
// A pattern number without a bitmap here fills solid; EmptyFill paints colour 0.
void SetFillStyle(uint16_t pattern, uint16_t color);
void Line(int x1, int y1, int x2, int y2);
void Bar(int x1, int y1, int x2, int y2);
void Bar3D(int x1, int y1, int x2, int y2, uint16_t depth, bool top);
void FloodFill(int x, int y, uint16_t border);
void PieSlice(int x, int y, uint16_t start_angle, uint16_t end_angle, uint16_t radius);
void Arc(int x, int y, uint16_t start_angle, uint16_t end_angle, uint16_t radius);
void OutTextXY(int x, int y, std::string_view text);
// Hands the final screen to the run's close hook (the snapshot), if any, closes the view and
// returns to the text screen, cleared.
void CloseGraph();

// True between a successful InitGraph and CloseGraph: a view is showing the screen.
bool GraphicsScreenOpen();
// Not the graphics library's: the open screen is shown to someone (a window, a terminal, a file
// the watch keeps); false while it is open in memory alone, or closed.
bool GraphicsScreenSeen();

// The start of a run: closes a view that is still open (without the close hook), then leaves the
// screen closed and cleared, the palette and drawing state as on a fresh machine.
void ResetGraphics();
// The end of a run: closes a view that is still open (without the close hook). The screen is left
// as drawn, for the next run's ResetGraphics to clear: clearing it here would only cost the exit.
void EndGraphics();

}  // namespace murvex
