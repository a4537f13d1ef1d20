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
// Focus events: the terminal reports CSI I when it gains the focus and CSI O when it loses it.
inline constexpr std::string_view kEnableFocusEvents = "\x1b[?1004h";
inline constexpr std::string_view kDisableFocusEvents = "\x1b[?1004l";
// String Terminator: ends a DCS, APC or OSC string, also one cut off half-way.
inline constexpr std::string_view kStringTerminator = "\x1b\\";

// The questions asked of a terminal before the chart is drawn, and the sentinel they end with.
// Kitty's graphics query: a 1 x 1 image that is only checked, never stored (answered "OK").
inline constexpr std::string_view kKittyGraphicsQuery =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
// XTVERSION: the terminal's name and version, as a DCS > | text ST reply.
inline constexpr std::string_view kVersionQuery = "\x1b[>0q";
// XTSMGRAPHICS: the largest sixel image the terminal shows now, in pixels.
inline constexpr std::string_view kSixelGeometryQuery = "\x1b[?2;1;0S";
// The size of one character cell, and of the text area, in pixels.
inline constexpr std::string_view kCellSizeQuery = "\x1b[16t";
inline constexpr std::string_view kTextAreaSizeQuery = "\x1b[14t";
// Whether 24-bit colour is kept: a 24-bit background is set, DECRQSS asks for the colours set
// now, and they are reset again.
inline constexpr std::string_view kDirectColorQuery = "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m";
// DA1, which every terminal answers: sent last, its answer marks the end of the others.
inline constexpr std::string_view kPrimaryAttributesQuery = "\x1b[c";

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

// One kitty graphics command: `keys` as "a=T,i=1", `payload` its data (base64), if any.
std::string KittyCommand(std::string_view keys, std::string_view payload = {});
// Deletes kitty image `id` with its placements and its data.
std::string KittyDelete(int id);

}  // namespace murvex::seq
