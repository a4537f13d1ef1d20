#include "platform/events/screen_and_input_pump.h"

#include <string>

#include "platform/console/text_console.h"
#include "platform/events/key_test_wait.h"
#include "platform/graph/current_surface.h"
#include "platform/graph/graph.h"
#include "platform/keyboard/keyboard.h"
#include "platform/run/run_registry.h"

namespace murvex {

namespace {

// The view showing the graphics screen, or null while the screen is closed.
ScreenView* ShowingView() {
  ScreenView* view = CurrentRuntime().view;
  return view != nullptr && GraphicsScreenOpen() ? view : nullptr;
}

}  // namespace

bool ScreenAndInputPump::EndOfInputIsAKey() {
  if (!CurrentHost().InputEnded()) return false;
  ScreenView* view = ShowingView();
  return view == nullptr || !view->TakesKeys();
}

void ScreenAndInputPump::TakeInput() {
  Host& host = CurrentHost();
  // A terminal that takes no sequences sees the text before the wait for a key.
  ShowPlainText();
  KeyTestFacts facts;
  if (ScreenView* view = ShowingView()) {
    std::string keys;
    const Surface& surface = CurrentSurface();
    static const ScreenDelta kNothingShown;
    view->Refresh(surface, view->ShowsTheScreen() ? changes_.Take(surface) : kNothingShown, keys);
    AddKeys(keys);
    // Keys typed while the view was asking the terminal (as it opened, or in this Refresh when
    // another terminal came) come before anything read later, decoded as if read then.
    for (const TimedBytes& typed : view->TakeTypedWhileOpening()) {
      FeedTerminalBytes(typed.bytes, typed.at_ms);
    }
    const uint64_t version = CurrentSurface().version;
    facts.screen_changed = version != seen_version_;
    seen_version_ = version;
    facts.view = view->WakeupSource();
  } else if (host.TakeTerminalResized()) {
    // In text mode (a disk prompt) the screen is the console's: back from a stop or resized, it
    // is drawn again.
    RedrawTextConsole();
  }
  facts.keys_waiting = KeysWaiting() || EndOfInputIsAKey();
  facts.sequence_pending = SequenceHeld();
  facts.sequence_deadline_ms = HeldSequenceDeadlineMs();
  facts.now_ms = host.MonotonicMs();

  char buffer[256];
  // A view awaiting the terminal's answers reads the input in its Refresh, before any of it
  // reaches the key decoder: the wait only wakes for it then.
  const InputWait wait = KeyTestWait(facts);
  size_t count = host.ReadInputUntil(buffer, wait.leave_input ? 0 : sizeof buffer, wait);
  uint64_t now_ms = host.MonotonicMs();
  if (count > 0) {
    FeedTerminalBytes(std::string_view(buffer, count), now_ms);
  } else {
    TickKeyboard(now_ms);
  }
  // Nothing will complete a sequence begun once input has ended.
  if (host.InputEnded()) FlushKeyboard();
  // The next key test's Refresh shows what the terminal may have wiped while it had no focus.
  const bool focus_lost = TakeFocusLost();
  const bool focus_regained = TakeFocusRegained();
  if (ScreenView* view = ShowingView()) {
    if (focus_lost) view->FocusChanged(/*regained=*/false);
    if (focus_regained) view->FocusChanged(/*regained=*/true);
  }
}

}  // namespace murvex
