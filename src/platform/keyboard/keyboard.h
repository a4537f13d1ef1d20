// The PC keyboard as the program sees it: a key test and a key read of one character, over a
// buffer of keys that the run's input pump fills.
#pragma once

#include <cstdint>
#include <string_view>

namespace murvex {

// True when at least one character is waiting; consumes nothing. Before answering no it lets the
// input pump take in what has come, which sleeps until a key, an event of the view, a handled
// signal or the wall clock's next second, whichever comes first (not at all right after the
// graphics screen changed), so that a wait loop around it costs one wakeup a second. Once standard
// input has ended it always answers yes, unless a window that takes keys of its own shows the
// chart.
bool KeyPressed();
// Takes one character, waiting for one if none is there. Cursor and function keys deliver two
// characters: 0, then the scan code. After the end of input it returns 26 (Ctrl+Z), unless a
// window shows the chart, whose keys it then waits for.
char ReadKey();

// Forgets every waiting key; the start of a run.
void ResetKeyboard();

// For the input pump: the way keys come in.
// Terminal bytes that arrived at `at_ms`, decoded into keys; a sequence still incomplete is held.
void FeedTerminalBytes(std::string_view bytes, uint64_t at_ms);
// Time passed without bytes: a held sequence whose time is up comes out as the keys it was.
void TickKeyboard(uint64_t now_ms);
// Nothing more will come: whatever is held comes out as the keys it was.
void FlushKeyboard();
// PC characters from a view that takes keys of its own (a window), already decoded.
void AddKeys(std::string_view pc_characters);
// At least one decoded character is waiting.
bool KeysWaiting();
// A begun escape sequence is held; it is due at HeldSequenceDeadlineMs().
bool SequenceHeld();
uint64_t HeldSequenceDeadlineMs();
// True once after the terminal reported that it has the focus again.
bool TakeFocusRegained();
// True once after the terminal reported that it lost the focus.
bool TakeFocusLost();

}  // namespace murvex
