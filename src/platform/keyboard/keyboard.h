// The PC keyboard as the program sees it: a key test and a key read of one character.
#pragma once

namespace murvex {

// True when at least one character is waiting; consumes nothing. Before answering no it sleeps
// until a key, an event of the view, a handled signal or the wall clock's next second, whichever
// comes first (not at all right after the graphics screen changed), so that a wait loop around it
// costs one wakeup a second. Once standard input has ended it always answers yes, unless a window
// that takes keys of its own shows the chart.
bool KeyPressed();
// Takes one character, waiting for one if none is there. Cursor and function keys deliver two
// characters: 0, then the scan code. After the end of input it returns 26 (Ctrl+Z), unless a
// window shows the chart, whose keys it then waits for.
char ReadKey();

// Forgets every waiting key; the start of a run.
void ResetKeyboard();

}  // namespace murvex
