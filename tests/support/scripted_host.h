// A host that answers from a script: the clock readings, the key bytes and the disk answers a test
// sets up, and a record of everything the program wrote. It implements nothing the program does
// itself; the console model, the key decoder and the drawing run for real on top of it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/multiplexer/tmux_server.h"
#include "platform/seams/host.h"
#include "platform/seams/multiplexer.h"
#include "platform/terminal/terminal_profile.h"

namespace murvex::testing {

class ScriptedHost : public Host {
 public:
  // Clock readings are handed out one per ReadWallClock call; the last one repeats. The monotonic
  // clock follows them: each reading moves it on by the time since the one before, forward on the
  // 24-hour dial, so a reading that is earlier is one past midnight.
  std::deque<WallClock> clock_readings;
  // The wall clock jumped (was set, changed to summer time) by this many milliseconds just
  // before the reading with this number (1 = the first): the monotonic clock does not follow it.
  std::map<int, int64_t> wall_jumps_ms;
  // Key bytes become readable once `key_test_count` reaches `after_reads` of their entry: this is
  // how a test presses a key "after the clock has ticked N times".
  struct KeyBytes {
    int after_reads = 0;
    std::string bytes;
  };
  std::deque<KeyBytes> keys;
  bool input_ends_when_keys_run_out = false;
  std::map<uint8_t, DiskAnswer> disks;  // a drive missing here is rejected
  // What the drive listing learns beyond the answer in `disks`; none where missing here.
  std::map<uint8_t, DriveDetails> details;
  // --drives --all: the answers for mount points that are no drive (missing: rejected), and the
  // mount points asked, in order.
  std::map<std::string, DriveDetails> mounts;
  std::vector<std::string> mount_queries;
  int rejections_after_queries = -1;  // >= 0: every query after this many is rejected
  // --watch: whether the asker starts, and the answers of the watched drive, one per question in
  // order (the last one repeats), each ready to be taken as soon as it was asked for.
  bool watch_starts = true;
  std::deque<WatchedDriveAnswer> watch_answers;
  bool output_is_terminal = true;
  bool output_adds_carriage_returns = false;  // the terminal's ONLCR
  bool input_is_terminal = false;
  bool input_from_another_terminal = false;  // both terminals, but two of them
  std::string output_failure;  // set: every write of standard output fails for this reason
  bool color_allowed = true;   // false: NO_COLOR is set, whatever `environment` says
  int terminal_columns = 80;
  int terminal_rows = 25;
  bool terminal_size_known = true;
  int terminal_width_px = 0;  // 0: the terminal does not say
  int terminal_height_px = 0;
  bool in_terminal_foreground = true;
  // Bytes the terminal answers to what the program writes: each time the output holds
  // `question`, the answer becomes readable (once), as if the terminal had replied.
  struct Answer {
    std::string question;
    std::string reply;
  };
  std::vector<Answer> answers;
  bool resized = false;
  std::map<std::string, std::string> environment;
  // The user's locale (OneCellCharacter). With `locale_utf8`: UTF-8, every character one cell
  // wide but the controls and those in `locale_not_one_cell`. Otherwise a single-byte codeset:
  // printable ASCII as itself, the characters of `locale_bytes` as their byte, nothing else.
  bool locale_utf8 = true;
  std::set<char32_t> locale_not_one_cell;
  std::map<char32_t, char> locale_bytes;
  uint64_t monotonic_ms = 0;
  uint64_t ms_per_input_wait = 1;  // how far each read moves the monotonic clock, at most
  // What tmux answers, by the command (the first argument); a command missing here fails, as
  // where no tmux server answers.
  std::map<std::string, std::string> tmux_answers;
  // Set: every tmux command first waits for it to return, as a tmux that takes its time (it may
  // be called on another thread than the test's).
  std::function<void()> tmux_answers_wait;
  // The control-mode client's descriptor (-1: it cannot start), what it has printed and not yet
  // been read, and whether it has ended.
  int tmux_watch_fd = 50;
  std::string tmux_notices;
  bool tmux_watch_ended = false;

  // What the program sent.
  std::string output;
  std::vector<std::string> errors;
  std::vector<uint8_t> disk_queries;
  std::string terminal_restore;
  bool output_write_failed = false;  // a write came while output_failure was set
  int clock_reads = 0;
  WallClock last_reading;  // the last one handed out
  int input_reads = 0;
  std::vector<int> input_waits_ms;     // the longest wait asked for by each read (-1: no limit)
  std::vector<InputWait> input_waits;  // the whole wait asked for by each read
  int input_reads_at_first_disk_query = -1;
  std::vector<std::vector<std::string>> tmux_commands;  // every tmux command, as asked
  std::vector<std::string> tmux_watch_arguments;        // the control-mode client's, once started
  bool tmux_watching = false;
  int tmux_watch_starts = 0;
  std::vector<uint8_t> watched_drives;  // each WatchDrive call
  int watch_questions = 0;
  int watch_answers_taken = 0;  // answers handed out (not None)

  WallClock ReadWallClock() override;
  uint64_t MonotonicMs() const override { return monotonic_ms; }
  DiskAnswer QueryFreeSpace(uint8_t drive) override;
  DriveDetails QueryDriveDetails(uint8_t drive) override;
  std::vector<DriveDetails> QueryMountDetails(
      const std::vector<std::string>& mount_points) override;
  bool WatchDrive(uint8_t drive) override;
  void AskWatchedDrive() override;
  WatchedDriveAnswer TakeWatchedDriveAnswer() override;
  size_t ReadInput(char* buffer, size_t capacity, int wait_ms) override;
  // A wait until the next second moves the monotonic clock as a wait without limit does.
  size_t ReadInputUntil(char* buffer, size_t capacity, const InputWait& wait) override;
  bool InputEnded() const override;
  bool InputIsTerminal() const override { return input_is_terminal; }
  bool InputIsTheOutputsTerminal() const override {
    return input_is_terminal && output_is_terminal && !input_from_another_terminal;
  }
  void WriteOutput(std::string_view bytes) override;
  std::string OutputFailure() const override { return output_write_failed ? output_failure : ""; }
  bool OutputIsTerminal() const override { return output_is_terminal; }
  bool OutputAddsCarriageReturns() const override {
    return output_is_terminal && output_adds_carriage_returns;
  }
  void WriteError(std::string_view line) override { errors.emplace_back(line); }
  bool TerminalSize(int& columns, int& rows) const override;
  bool TerminalPixelSize(int& width, int& height) const override;
  bool InTerminalForeground() const override { return in_terminal_foreground; }
  bool TakeTerminalResized() override;
  void SetTerminalRestore(std::string_view bytes) override { terminal_restore = bytes; }
  std::string Environment(const char* name) const override;
  std::string OneCellCharacter(char32_t character) const override;
  // The tmux server, answering from `tmux_answers` and the notices above.
  bool AskTmux(const std::vector<std::string>& arguments, std::string& answer);
  int StartTmuxWatch(const std::vector<std::string>& arguments);
  bool TakeTmuxNotices(std::string& notices);
  void StopTmuxWatch() { tmux_watching = false; }
  TmuxServer& Tmux() { return tmux_server_; }
  // The terminal's profile as the environment set here gives it (its first stage).
  TerminalProfile Profile();
  // The multiplexer that may stand in between, as the program opens it from the environment
  // (TMUX_PANE), over the scripted tmux server; the environment is read at its first use, so
  // that a fixture may hand it out before the test sets the environment.
  Multiplexer& MultiplexerInBetween();

 private:
  void AnswerQuestionsIn(std::string_view bytes);
  WatchedDriveAnswer pending_answer_;
  class Server final : public TmuxServer {
   public:
    explicit Server(ScriptedHost& host) : host_(host) {}
    // As the real one, nothing is run where TMUX names no server.
    bool Ask(const std::vector<std::string>& arguments, std::string& answer) override {
      return host_.environment.contains("TMUX") && host_.AskTmux(arguments, answer);
    }
    int StartWatch(const std::vector<std::string>& arguments) override {
      return host_.StartTmuxWatch(arguments);
    }
    bool TakeNotices(std::string& notices) override { return host_.TakeTmuxNotices(notices); }
    void StopWatch() override { host_.StopTmuxWatch(); }

   private:
    ScriptedHost& host_;
  };
  Server tmux_server_{*this};
  std::unique_ptr<Multiplexer> multiplexer_;
};

// A reading at a time of day (on Wednesday, 7 October 2026 unless changed).
WallClock At(int hour, int minute, int second, int hundredths = 0);

// A drive of `total` bytes with `free` bytes free, as statvfs would report it: 512-byte sectors,
// one sector a cluster; 1-byte sectors when the counts are not multiples of 512.
DiskAnswer Drive(uint64_t total_bytes, uint64_t free_bytes);
// The watched drive's answer: these figures, or that it stopped answering or is gone.
WatchedDriveAnswer Watched(uint64_t total_bytes, uint64_t free_bytes);
WatchedDriveAnswer Watched(WatchedDriveAnswer::Kind kind);

}  // namespace murvex::testing
