// A way of showing the graphics screen to a person: a desktop window, the terminal grid, or none.
// Views only read the surface; nothing in the chart knows which one is in use.
#pragma once

#include <string>
#include <vector>

#include "platform/screen/screen_changes.h"
#include "platform/seams/timed_bytes.h"

namespace murvex {

struct Surface;

class ScreenView {
 public:
  virtual ~ScreenView() = default;

  // DetectGraph's question: can this view show a graphics screen at all?
  virtual bool CanShowGraphics() = 0;
  // InitGraph: starts showing. False, with a one-line reason, when it cannot.
  virtual bool Open(std::string& why) = 0;
  // Called from every key test while the screen is open: show the surface if it changed since the
  // last call (`changes` says where it differs from the surface of the last call), and append keys
  // typed into the view as PC characters (0 and a scan code for cursor and function keys). Must
  // be cheap when nothing changed. A view that could not show a change must itself draw the whole
  // screen, or keep the changes, for later.
  virtual void Refresh(const Surface& surface, const ScreenDelta& changes, std::string& keys) = 0;
  // CloseGraph: stops showing and hands back what it took (the window, the alternate screen).
  virtual void Close() = 0;
  // True for a view that draws on the terminal of the host's output, so nothing else (an image
  // sent there) may write into that terminal while it shows.
  virtual bool ShowsOnTheTerminal() const { return false; }
  // False for a view that shows nothing, which needs no changes worked out.
  virtual bool ShowsTheScreen() const { return true; }

  // True while the view shows the chart and takes keys of its own (a window): the end of standard
  // input is no key then, as a launcher gives the program an empty one.
  virtual bool TakesKeys() { return false; }
  // What a key test that sleeps must also wake for, once Refresh has taken every event the view
  // already holds: a descriptor that is readable when the view has new events (-1: none), and how
  // long the view may be left untended at most (-1: as long as nothing arrives).
  // `reads_input`: the terminal's input is the view's to read for now (it awaits answers to its
  // questions there, and hands on the keys among them): the wait wakes for the input but leaves
  // it to the view's next Refresh.
  struct Wakeup {
    int fd = -1;
    int max_wait_ms = -1;
    bool reads_input = false;
  };
  virtual Wakeup WakeupSource() { return {}; }

  // Bytes the terminal sent while the view asked it something (as it opened, or in a Refresh)
  // that were no reply to it (keys typed meanwhile), each with when it came; taken after each
  // Refresh, the keyboard decodes them before anything read later. They are raw terminal bytes,
  // not yet keys: a key's sequence may be cut off at the end of the asking.
  virtual std::vector<TimedBytes> TakeTypedWhileOpening() { return {}; }
  // The terminal reported that it has the focus again (`regained`: what it shows may have been
  // wiped), or that it lost it (inside a multiplexer, the pane may be hidden).
  virtual void FocusChanged(bool regained) { static_cast<void>(regained); }

  // What the screen shows ("C: /", "/home/user"), for a view that names it (a window, in its
  // title); given before Open, and again whenever it changes. Empty: nothing named.
  virtual void SetCaption(const std::string& caption) { static_cast<void>(caption); }

  // A view that shows the screen in a desktop window of its own: whether it does, and whether
  // the person (or another program) closed that window, after which nothing is to be shown
  // there any more.
  enum class Window { None, Open, Dismissed };
  virtual Window WindowState() const { return Window::None; }
};

// Shows nothing: the screen exists in memory only.
class NoScreenView final : public ScreenView {
 public:
  bool CanShowGraphics() override { return false; }
  bool Open(std::string&) override { return true; }
  void Refresh(const Surface&, const ScreenDelta&, std::string&) override {}
  void Close() override {}
  bool ShowsTheScreen() const override { return false; }
};

}  // namespace murvex
