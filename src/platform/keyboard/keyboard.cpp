/*
 * Keeps one queue of decoded PC characters between the run's input pump, which fills it, and the
 * program, which tests it and reads from the front. Terminal bytes pass through the decoder on
 * their way in, while AddKeys appends its characters as they are. A test or read that finds the
 * queue empty calls the pump and then looks at the queue again.
 */
#include "platform/keyboard/keyboard.h"

#include <string>

#include "platform/keyboard/key_decoder.h"
#include "platform/run/run_registry.h"

namespace murvex {

namespace {

// What a key read gives once standard input has ended: Ctrl+Z, DOS's end of file.
constexpr char kEndOfInputKey = 26;

struct KeyboardState {
  KeyDecoder decoder;
  std::string waiting;  // PC characters not yet read, oldest first
};
KeyboardState Keyboard;

void TakeInput() {
  if (InputPump* input = CurrentRuntime().input) input->TakeInput();
}

// With no pump the answer is yes, so ReadKey returns the end-of-input key instead of looping for
// ever.
bool EndOfInputIsAKey() {
  InputPump* input = CurrentRuntime().input;
  return input == nullptr || input->EndOfInputIsAKey();
}

}  // namespace

bool KeyPressed() {
  if (!Keyboard.waiting.empty()) return true;
  TakeInput();
  return !Keyboard.waiting.empty() || EndOfInputIsAKey();
}

char ReadKey() {
  while (Keyboard.waiting.empty()) {
    TakeInput();
    // Asked only while the queue is empty, so keys that came before the end of input are delivered
    // first.
    if (Keyboard.waiting.empty() && EndOfInputIsAKey()) return kEndOfInputKey;
  }
  char key = Keyboard.waiting.front();
  Keyboard.waiting.erase(0, 1);
  return key;
}

// The decoder is replaced too, which also drops a half-received sequence.
void ResetKeyboard() { Keyboard = KeyboardState{}; }

void FeedTerminalBytes(std::string_view bytes, uint64_t at_ms) {
  Keyboard.waiting += Keyboard.decoder.Feed(bytes, at_ms);
}

void TickKeyboard(uint64_t now_ms) { Keyboard.waiting += Keyboard.decoder.Tick(now_ms); }

void FlushKeyboard() { Keyboard.waiting += Keyboard.decoder.Flush(); }

void AddKeys(std::string_view pc_characters) { Keyboard.waiting += pc_characters; }

bool KeysWaiting() { return !Keyboard.waiting.empty(); }

bool SequenceHeld() { return Keyboard.decoder.Pending(); }

uint64_t HeldSequenceDeadlineMs() { return Keyboard.decoder.DeadlineMs(); }

bool TakeFocusRegained() { return Keyboard.decoder.TakeFocusRegained(); }

bool TakeFocusLost() { return Keyboard.decoder.TakeFocusLost(); }

}  // namespace murvex
