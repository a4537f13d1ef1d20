/*
 * Opens, resets and closes the process's one graphics screen, and answers whether it is open,
 * drawn on or seen. InitGraph settles the driver and mode, opens the run's view, then clears the
 * surface and restores the drawing defaults. CloseGraph hands over the finished picture, closes
 * the view and returns to text. The open flag ties these together: the drawing operations test it
 * through the queries here.
 */
#include <string>

#include "platform/console/text_console.h"
#include "platform/graph/current_surface.h"
#include "platform/graph/drawing_state.h"
#include "platform/graph/graph.h"
#include "platform/graph/palette.h"
#include "platform/graph/surface_writes.h"
#include "platform/run/run_registry.h"

namespace murvex {

const BgiDriver EgaVgaDriver{"EGAVGA"};

namespace {

// The library's answer to a driver it does not know.
constexpr int16_t kInvalidDriver = -4;

struct SessionState {
  bool open = false;    // between a successful InitGraph and CloseGraph
  std::string caption;  // SetGraphCaption's
};
SessionState Session;

ScreenView* View() { return CurrentRuntime().view; }

void ReportError(const std::string& line) { CurrentHost().WriteError("murvex: " + line); }

// The surface has one mode, 640 x 350 in 16 colours, which is mode 1 of both drivers.
bool Has640x350Mode(int16_t driver, int16_t mode) {
  return (driver == EGA && mode == EGAHi) || (driver == VGA && mode == VGAMed);
}

bool OpenView() {
  ScreenView* view = View();
  // Preset for the case of no view at all, where Open is never called.
  std::string why = "no view to show the graphics screen";
  if (view != nullptr) view->SetCaption(Session.caption);
  if (view != nullptr && view->Open(why)) return true;
  ReportError(why);
  return false;
}

}  // namespace

int16_t RegisterBGIdriver(const BgiDriver* driver) {
  // Compared by address, so a copy of EgaVgaDriver with the same name is refused with -4.
  return driver == &EgaVgaDriver ? VGA : kInvalidDriver;
}

void DetectGraph(int16_t& driver, int16_t& mode) {
  ScreenView* view = View();
  if (view != nullptr && view->CanShowGraphics()) {
    driver = VGA;
    mode = VGAMed;
  } else {
    driver = grNotDetected;
    mode = 0;
  }
}

void SetGraphCaption(std::string_view caption) { Session.caption = caption; }

void InitGraph(int16_t& driver, int16_t& mode, std::string_view /*path*/) {
  // Detect is replaced in the caller's own variables: by 9 and 1, or by -2 and 0 when nothing can
  // show graphics.
  if (driver == Detect) {
    DetectGraph(driver, mode);
    if (driver == grNotDetected) {
      ReportError("no display can show a graphics screen");
      return;
    }
  }
  if (!Has640x350Mode(driver, mode)) {
    ReportError("no 640 x 350 mode for graphics driver " + std::to_string(driver) + ", mode " +
                std::to_string(mode));
    return;
  }
  // Opening an open screen again starts it afresh on the view it already has.
  if (!Session.open && !OpenView()) return;
  // Must come before GraphDefaults, which ends the program while the flag is false.
  Session.open = true;
  ClearSurface();
  GraphDefaults();
}

void GraphDefaults() {
  if (!Session.open) {
    WriteLn("BGI Error: Graphics not initialized (use InitGraph)");
    Halt(1);
  }
  LoadStandardPalette();
  ResetDrawingState();
}

void CloseGraph() {
  if (!Session.open) return;
  // The hook runs first, while the session is still open and the drawing intact.
  if (ScreenCloseHook* hook = CurrentRuntime().close_hook) hook->ScreenClosing(CurrentSurface());
  if (ScreenView* view = View()) view->Close();
  Session.open = false;
  ClrScr();
}

bool GraphicsScreenOpen() { return Session.open; }

bool PixelsDrawn() { return Session.open && !CurrentRuntime().screen_unseen; }

bool GraphicsScreenSeen() {
  ScreenView* view = View();
  return Session.open && view != nullptr && view->ShowsTheScreen();
}

void EndGraphics() {
  if (Session.open) {
    if (ScreenView* view = View()) view->Close();
    Session.open = false;
  }
}

void ResetGraphics() {
  EndGraphics();
  // A caption lasts only until the next reset, so it has to be set between ResetGraphics and
  // InitGraph.
  Session.caption.clear();
  ClearSurface();
  LoadStandardPalette();
  ResetDrawingState();
}

}  // namespace murvex
