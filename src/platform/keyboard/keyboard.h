// The PC keyboard as the program sees it: a key test and a key read of one character.
#pragma once

namespace murvex {

// True when at least one character is waiting; consumes nothing. May wait a few milliseconds (at
// most 10) for input before answering no, so that busy waits cost almost no CPU. Once standard
// input has ended it always answers yes.
bool KeyPressed();
// Takes one character, waiting for one if none is there. Cursor and function keys deliver two
// characters: 0, then the scan code. After the end of input it returns 26 (Ctrl+Z).
char ReadKey();

// Forgets every waiting key; the start of a run.
void ResetKeyboard();

}  // namespace murvex
