#include "platform/keyboard/keyboard.h"

#include <cstdint>
#include <string>

#include "platform/console/text_console.h"
#include "platform/graph/graph.h"
#include "platform/graph/surface.h"
#include "platform/keyboard/key_decoder.h"
#include "platform/keyboard/key_test_wait.h"
#include "platform/runtime.h"
#include "platform/views/screen_view.h"

namespace murvex {

namespace {

// What a key read gives once standard input has ended: Ctrl+Z, DOS's end of file.
constexpr char kEndOfInputKey = 26;
constexpr uint64_t kNoVersionSeen = UINT64_MAX;

struct KeyboardState {
  KeyDecoder decoder;
  std::string waiting;                     // PC characters not yet read, oldest first
  uint64_t seen_version = kNoVersionSeen;  // the graphics screen as the last key test found it
};
KeyboardState Keyboard;

// The view showing the graphics screen, or null while the screen is closed.
ScreenView* ShowingView() {
  ScreenView* view = CurrentRuntime().view;
  return view != nullptr && GraphicsScreenOpen() ? view : nullptr;
}

// The end of standard input counts as a key unless a window shows the chart: a launcher starts
// the program with an empty input, and the window's own keys and close button end it then.
bool EndOfInputIsAKey() {
  if (!CurrentHost().InputEnded()) return false;
  ScreenView* view = ShowingView();
  return view == nullptr || !view->TakesKeys();
}

// Takes in what has come since the last key test: keys typed into the view showing the graphics
// screen, then the terminal's bytes. It sleeps in the kernel until a key, a window event, a signal
// or the clock's next second rather than spinning: a spinning wait would cost a core on a shared
// machine, while what is shown, and when, stays the same.
void TakeInput() {
  Host& host = CurrentHost();
  KeyTestFacts facts;
  if (ScreenView* view = ShowingView()) {
    // Keys typed while the view was asking the terminal come first, decoded as if read then.
    for (const TimedBytes& typed : view->TakeTypedWhileOpening()) {
      Keyboard.waiting += Keyboard.decoder.Feed(typed.bytes, typed.at_ms);
    }
    view->Refresh(CurrentSurface(), Keyboard.waiting);
    const uint64_t version = CurrentSurface().version;
    facts.screen_changed = version != Keyboard.seen_version;
    Keyboard.seen_version = version;
    facts.view = view->WakeupSource();
  } else if (host.TakeTerminalResized()) {
    // In text mode (a disk prompt) the screen is the console's: back from a stop or resized, it
    // is drawn again.
    RedrawTextConsole();
  }
  facts.keys_waiting = !Keyboard.waiting.empty() || EndOfInputIsAKey();
  facts.sequence_pending = Keyboard.decoder.Pending();
  facts.sequence_deadline_ms = Keyboard.decoder.DeadlineMs();
  facts.now_ms = host.MonotonicMs();

  char buffer[256];
  size_t count = host.ReadInputUntil(buffer, sizeof buffer, KeyTestWait(facts));
  uint64_t now_ms = host.MonotonicMs();
  if (count > 0) {
    Keyboard.waiting += Keyboard.decoder.Feed(std::string_view(buffer, count), now_ms);
  } else {
    Keyboard.waiting += Keyboard.decoder.Tick(now_ms);
  }
  // Nothing will complete a sequence begun once input has ended.
  if (host.InputEnded()) Keyboard.waiting += Keyboard.decoder.Flush();
  // The next key test's Refresh shows what the terminal may have wiped while it had no focus.
  if (Keyboard.decoder.TakeFocusRegained()) {
    if (ScreenView* view = ShowingView()) view->FocusRegained();
  }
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
    if (Keyboard.waiting.empty() && EndOfInputIsAKey()) return kEndOfInputKey;
  }
  char key = Keyboard.waiting.front();
  Keyboard.waiting.erase(0, 1);
  return key;
}

void ResetKeyboard() { Keyboard = KeyboardState{}; }

}  // namespace murvex
