// Asks the terminal what it can show: one write of every question with DA1 last, then its
// replies until DA1's or a deadline. Inside tmux, asks again through tmux's passthrough, which
// tells whether images reach the terminal outside it and what that terminal can do. The asking
// is a step object fed with bytes and time, so that the chart need not wait for it: the terminal
// view reads the answers as they come, between the frames, and a blocking caller loops over it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/seams/multiplexer.h"
#include "platform/terminal/terminal_environment.h"
#include "platform/terminal/terminal_replies.h"

namespace murvex {

class Host;

// Local terminals answer within 10 ms, a kitty that has just started within 200 ms.
inline constexpr uint64_t kProbeDeadlineMs = 1000;

struct ProbeAnswer {
  bool answered = false;  // DA1 came before the deadline
  TerminalReplies replies;
  // The multiplexer's variable is set or XTVERSION names the multiplexer.
  bool inside_multiplexer = false;
  // A second DA1, or an answer only the outer terminal gives, came through the multiplexer:
  // `outer` are that terminal's.
  bool passthrough = false;
  TerminalReplies outer;
  // The pane, where the multiplexer could be asked about it.
  std::optional<PaneInTerminal> pane;
  std::vector<TimedBytes> typed;  // bytes that were no reply: keys typed meanwhile
};

// The questions, in the order sent. Without the kitty graphics query where a multiplexer may be in
// between: tmux takes an APC string it does not know for the pane's title, which its status line
// then shows, and GNU screen for its hardstatus.
std::string ProbeQuestions(bool with_kitty_query = true);

// TMUX, STY or TERM (screen*, tmux*) say that a multiplexer may stand between the program and the
// terminal. Either may have leaked from elsewhere: XTVERSION's answer, where one comes, decides.
bool MultiplexerNamed(const TerminalEnvironment& environment);

// The asking, one stage after the other: the questions to the terminal; then, where a
// multiplexer was named but the terminal named itself, kitty's query; or, inside tmux, the
// questions through its passthrough. Each stage ends on its DA1s or kProbeDeadlineMs after it
// began. Keys typed meanwhile are kept, in order, and never taken for replies, nor replies for
// keys (see TerminalReplyReader).
class TerminalProbe {
 public:
  enum class Questions {
    All,       // everything the views may use
    NameOnly,  // XTVERSION, then DA1 to end on: the symbols the blocks use
  };
  // `multiplexer`: the one that may stand in between (see OpenMultiplexer), asked about the
  // pane and passed through where the answers say it is there; it outlives the probe.
  TerminalProbe(const TerminalEnvironment& environment, Multiplexer& multiplexer,
                Questions questions = Questions::All);
  TerminalProbe(const TerminalProbe&) = delete;
  TerminalProbe& operator=(const TerminalProbe&) = delete;
  ~TerminalProbe();

  // The first questions, to be written at `now_ms`.
  std::string Start(uint64_t now_ms);
  // Bytes read from the terminal at `now_ms` (none: time passed). Gives the next stage's
  // questions to write where this ended a stage; empty otherwise.
  std::string Feed(std::string_view bytes, uint64_t now_ms);
  // The input ended: nothing more will answer.
  void InputEnded();
  // Nothing more is to be asked (the chart is ending): the stage being read is the last.
  void AskNoMore() { ask_no_more_ = true; }
  bool Done() const { return done_; }
  // Inside tmux, once tmux answered: where its pane stands is to be asked of tmux (a child that
  // may take up to its 2-s rule), and given with GivePane, before the asking goes on.
  bool NeedsPane() const { return stage_ == Stage::Pane && !done_; }
  // The pane, or nothing where tmux did not answer; the next stage's questions to write.
  std::string GivePane(std::optional<PaneInTerminal> pane, uint64_t now_ms);
  // How long a read may wait for the next bytes, in milliseconds; 0 once done.
  int WaitMs(uint64_t now_ms) const;
  // A key's sequence is begun and not yet due (see TerminalReplyReader::HoldsAKey).
  bool HoldsAKey() const { return !done_ && reader_ && reader_->HoldsAKey(); }
  // The keys typed so far, as they came; a key still begun stays for later.
  std::vector<TimedBytes> TakeTyped();
  // Once done: what the terminal answered, and the keys typed since the last TakeTyped.
  ProbeAnswer TakeAnswer();

 private:
  enum class Stage { Direct, Pane, Kitty, Outer };
  // The stage read ended at `now_ms`: the next one's questions, or none when done.
  std::string NextStage(uint64_t now_ms);
  std::string EndDirect(uint64_t now_ms);
  void Finish();
  // Reading goes on with `next`, from where the stage before stopped.
  void ReadOn(std::unique_ptr<TerminalReplyReader> next);

  Multiplexer& multiplexer_;
  Questions questions_;
  bool tmux_named_ = false;
  bool multiplexer_named_ = false;
  Stage stage_ = Stage::Direct;
  std::unique_ptr<TerminalReplyReader> reader_;
  bool input_ended_ = false;
  bool ask_no_more_ = false;
  bool done_ = false;
  ProbeAnswer answer_;
};

// Asks the terminal and waits for every stage's answers: the whole probe, as a blocking call.
ProbeAnswer ProbeTerminal(Host& host, const TerminalEnvironment& environment,
                          Multiplexer& multiplexer);

// Reads the terminal's answers into `probe`, writing each next stage's questions, until it is
// done, needs the pane, or `until_ms` (monotonic) has come; reads what is there without waiting
// when that has already come.
void ReadProbeAnswers(Host& host, TerminalProbe& probe, uint64_t until_ms);

}  // namespace murvex
