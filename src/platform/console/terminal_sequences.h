// Every terminal control sequence MURVEX sends, defined once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace murvex::seq {

inline constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";
inline constexpr std::string_view kResetAttributes = "\x1b[0m";
inline constexpr std::string_view kLineEnd = "\r\n";
// The line end for a terminal that sends a carriage return before each line feed itself.
inline constexpr std::string_view kLineFeed = "\n";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kEnterAlternateScreen = "\x1b[?1049h";
inline constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";

// Cursor to a 1-based column and row.
std::string MoveCursor(int column, int row);
// Select Graphic Rendition with the given parameters, e.g. Sgr("0;5;37").
std::string Sgr(std::string_view parameters);

// Colour parameters for Sgr, for the text (foreground) or the cell behind it:
// one of the PC's 16 colours as the terminal's own ANSI colour (the PC numbers blue, green, red;
// ANSI red, green, blue),
std::string PcColorParameter(int pc_color, bool foreground);
// an entry of the 256-colour palette,
std::string IndexedColorParameter(int index, bool foreground);
// a 24-bit colour.
std::string TrueColorParameter(uint8_t red, uint8_t green, uint8_t blue, bool foreground);

}  // namespace murvex::seq
