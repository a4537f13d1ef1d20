// Keys typed into the window, as the PC characters the program reads: the same characters the
// terminal's keys give through the key decoder.
#pragma once

#include <SDL.h>

#include <string>

namespace murvex {

// A key pressed, with the modifiers held. Cursor, navigation and function keys give 0 and the
// PC's scan code; Esc, Enter, Backspace, Tab and Ctrl with a letter give their control character.
// Keys that type text give nothing here (their text comes as text input), nor do modifier keys
// alone.
std::string PcCharactersOfKey(SDL_Keycode key, Uint16 modifiers);

// Text typed (UTF-8) as PC characters, one for each character typed: a character the PC's set
// lacks, or a malformed one, is the PC's stand-in.
std::string PcCharactersOfText(const char* utf8);

}  // namespace murvex
