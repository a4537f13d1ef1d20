#include "platform/keyboard/keyboard.h"

#include <algorithm>
#include <string>

#include "platform/graph/graph.h"
#include "platform/graph/surface.h"
#include "platform/keyboard/key_decoder.h"
#include "platform/runtime.h"
#include "platform/views/screen_view.h"

namespace murvex {

namespace {

// The key test waits at most this long for input before it answers no, so that a busy wait costs
// almost no CPU and the clock still ticks on time.
constexpr int kKeyTestWaitMs = 10;
// What a key read gives once standard input has ended: Ctrl+Z, DOS's end of file.
constexpr char kEndOfInputKey = 26;

struct KeyboardState {
  KeyDecoder decoder;
  std::string waiting;  // PC characters not yet read, oldest first
};
KeyboardState Keyboard;

// How long this key test may wait for terminal bytes.
int InputWaitMs(uint64_t now_ms) {
  if (!Keyboard.waiting.empty()) return 0;
  if (!Keyboard.decoder.Pending()) return kKeyTestWaitMs;
  // A sequence begun is due at its deadline; waiting past it would delay a lone Esc.
  uint64_t deadline = Keyboard.decoder.DeadlineMs();
  if (deadline <= now_ms) return 0;
  return static_cast<int>(std::min<uint64_t>(deadline - now_ms, kKeyTestWaitMs));
}

// Takes in what has come since the last key test: keys typed into the view showing the graphics
// screen, then the terminal's bytes.
void TakeInput() {
  Host& host = CurrentHost();
  ScreenView* view = CurrentRuntime().view;
  if (view != nullptr && GraphicsScreenOpen()) view->Refresh(CurrentSurface(), Keyboard.waiting);

  char buffer[256];
  size_t count = host.ReadInput(buffer, sizeof buffer, InputWaitMs(host.MonotonicMs()));
  uint64_t now_ms = host.MonotonicMs();
  if (count > 0) {
    Keyboard.waiting += Keyboard.decoder.Feed(std::string_view(buffer, count), now_ms);
  } else {
    Keyboard.waiting += Keyboard.decoder.Tick(now_ms);
  }
  // Nothing will complete a sequence begun once input has ended.
  if (host.InputEnded()) Keyboard.waiting += Keyboard.decoder.Flush();
}

}  // namespace

bool KeyPressed() {
  if (!Keyboard.waiting.empty()) return true;
  TakeInput();
  return !Keyboard.waiting.empty() || CurrentHost().InputEnded();
}

char ReadKey() {
  while (Keyboard.waiting.empty()) {
    TakeInput();
    if (Keyboard.waiting.empty() && CurrentHost().InputEnded()) return kEndOfInputKey;
  }
  char key = Keyboard.waiting.front();
  Keyboard.waiting.erase(0, 1);
  return key;
}

void ResetKeyboard() { Keyboard = KeyboardState{}; }

}  // namespace murvex
