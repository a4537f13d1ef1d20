// The terminal as a view: it asks the terminal, as the screen opens, what it can show, and shows
// the chart that way (kitty graphics, sixel, or character blocks). The chart does not wait for
// the answers: a terminal that answers late gets the blocks first, then its pixels.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/options/platform_options.h"
#include "platform/seams/host.h"
#include "platform/seams/multiplexer.h"
#include "platform/seams/screen_view.h"
#include "platform/terminal/terminal_environment.h"
#include "platform/terminal/terminal_probe.h"
#include "platform/terminal/terminal_profile.h"
#include "platform/view_choice/terminal_kind.h"
#include "platform/views/terminal_pixels/pixel_picture_view.h"

namespace murvex {

// How long the first screen waits for the terminal's answers: a local terminal answers within
// 10 ms and gets its pixels with no blocks before them; one that answers nothing costs no more.
inline constexpr uint64_t kFirstAnswersMs = 40;

// The terminal is worth asking for pixels: standard output and input are a terminal, TERM is not
// dumb or linux (the console), and the program is in the terminal's foreground process group.
bool PixelsWorthAsking(Host& host);

// The terminal: asks it, as the screen opens, what it can show (its profile, and from that
// ChooseTerminalKind), and shows the chart that way. Answers that come within the first few
// frames' time decide before anything is drawn; until later ones come (or the deadline passes)
// the blocks show the chart, and the view reads the terminal's input itself, so that no reply is
// taken for keys, while it hands the keys typed meanwhile on in order. Inside tmux it also listens
// to tmux's notices about the session: while no terminal is attached it draws nothing, and a
// terminal that attaches is asked again, the chart then shown whole as that terminal can show it.
class TerminalView final : public ScreenView {
 public:
  // `multiplexer`: the one that may stand in between (OpenMultiplexer); it outlives the view.
  TerminalView(Host& host, TerminalGraphics forced, Multiplexer& multiplexer);

  bool CanShowGraphics() override;
  bool Open(std::string& why) override;
  void Refresh(const Surface& surface, const ScreenDelta& changes, std::string& keys) override;
  void Close() override;
  bool ShowsOnTheTerminal() const override { return true; }
  // Also the keys typed while the answers were awaited, and while a terminal that attached to
  // tmux's session was asked.
  std::vector<TimedBytes> TakeTypedWhileOpening() override;
  void FocusChanged(bool regained) override;
  // The chosen view's, and tmux's notices; while answers are awaited, the terminal's input too,
  // which the view reads itself then.
  Wakeup WakeupSource() override;

 private:
  std::unique_ptr<ScreenView> Choose();
  // The answers the probe gave, taken in: the profile, and whether tmux's session is followed.
  void TakeAnswer(ProbeAnswer answer);
  // Reads the terminal's answers until they are all in or `until_ms` has come (reads what is
  // there when it has), asking tmux about the pane where the probe needs it.
  void ReadAnswers(uint64_t until_ms);
  // Reads what the terminal answered since the last frame, without waiting; once the answers are
  // all in, shows the chart as they say, where that is not what shows already.
  void ReadLateAnswers();
  // The old view hands the screen back; one for `profile_` takes it and draws the chart whole.
  void ShowAnew();
  // The view for the terminal's profile.
  std::unique_ptr<ScreenView> ViewFor(const TerminalProfile& profile);
  // A terminal attached to tmux's session: asks again through tmux and shows the chart whole, of
  // the kind the answers give.
  void AskTheAttachedTerminal();
  // The view opened again, which draws the chart whole: it missed the changes meanwhile.
  void DrawWholeAgain();
  // tmux says the chart's pane is shown now, or does not answer.
  bool PaneShown();

  Host& host_;
  TerminalGraphics forced_;
  std::unique_ptr<ScreenView> chosen_;
  PixelPictureView* pixels_ = nullptr;  // `chosen_`, where it shows pixels
  std::vector<TimedBytes> typed_;       // keys typed while the terminal was being asked
  // The questions out whose answers are still awaited; null once they are all in or too late.
  std::unique_ptr<TerminalProbe> probe_;
  // tmux's answer about the pane, asked on a thread of its own, while the probe needs it.
  std::future<std::optional<PaneInTerminal>> pane_;
  TerminalEnvironment environment_;
  TerminalProfile profile_;  // as the terminal was last asked
  Multiplexer& multiplexer_;
  // The multiplexer is in between, and could be asked about the pane as the terminal was asked:
  // its session is followed while the screen is open.
  bool follow_ = false;
  bool missed_changes_ = false;  // the last Refresh drew nothing: no terminal was attached
  // The terminal could not be asked while the chart's pane was not shown (as the program
  // started, or as the terminal attached): it is still to be asked.
  bool terminal_unasked_ = false;
};

}  // namespace murvex
