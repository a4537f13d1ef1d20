// The one seam between MURVEX and the machine it runs on.
//
// Everything the program learns from the outside world (the clock, key bytes, disk answers) and
// everything it sends back to the terminal passes through a Host. The real program uses the POSIX
// host; tests use a scripted host. The drawing code, the console model and the key decoder are the
// same in both, so a test exercises the program's real sequence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace murvex {

// One reading of the local wall clock, as the DOS date and time services would report it.
struct WallClock {
  uint16_t Year = 1980;
  uint16_t Month = 1;      // 1 to 12
  uint16_t Day = 1;        // 1 to 31
  uint16_t DayOfWeek = 2;  // 0 = Sunday
  uint16_t Hour = 0;       // 0 to 23
  uint16_t Minute = 0;
  uint16_t Second = 0;
  uint16_t Hundredths = 0;
};

// The answer of the free-space service for one drive, in the shape of DOS's answer but with 64-bit
// counts. SectorsPerCluster == kRejectedDrive marks a drive that cannot be read.
struct DiskAnswer {
  uint64_t SectorsPerCluster = 0;
  uint64_t FreeClusters = 0;
  uint64_t BytesPerSector = 0;
  uint64_t TotalClusters = 0;
};
inline constexpr uint64_t kRejectedDrive = 0xFFFF;

// What the drive listing tells of a drive beyond the chart's figures, from the same file system
// answer as they.
struct DriveDetails {
  DiskAnswer answer;   // the figures, as the free-space service gives them
  bool known = false;  // false: nothing is known beyond `answer`
  // Bytes free to root alone: the blocks free minus those available to everyone else.
  uint64_t reserved_bytes = 0;
  // Inodes, where the file system counts them (some report none: 0 of 0).
  bool has_inodes = false;
  uint64_t inodes = 0;
  uint64_t free_inodes = 0;
  // The mount that holds the drive's path; empty when the mount table has none for it.
  std::string type;
  std::string source;
  std::string mount_point;
};

// What a watched drive said since the last look (--watch).
struct WatchedDriveAnswer {
  enum class Kind {
    None,          // no answer yet, or no question asked
    Answered,      // `answer` holds the figures
    NotAnswering,  // no answer within 2 s: the drive is not asked again
    Removed,       // its path now lies on another file system, or is gone
  };
  Kind kind = Kind::None;
  DiskAnswer answer;
};

// How long a read of key bytes may wait for the first one. The wait also ends at once when the
// view's descriptor has events or a signal the program handles arrives.
struct InputWait {
  // Wait no later than the moment the wall clock's second next turns: when the clock line can
  // change next.
  bool until_next_second = false;
  // And no longer than this many milliseconds; -1: no limit but the second, if asked for.
  int max_ms = 0;
  // A descriptor that becomes readable when the view showing the chart has events (the window's
  // connection to the desktop); -1: none.
  int view_fd = -1;
  bool operator==(const InputWait&) const = default;
};

class Host {
 public:
  virtual ~Host() = default;

  virtual WallClock ReadWallClock() = 0;
  // A monotonic clock for timeouts (the key decoder's lone-Esc timer), in milliseconds.
  virtual uint64_t MonotonicMs() = 0;

  // drive: 0 = the current drive, 1 to 5 = A to E, other values are rejected. Never blocks for
  // long: an answer that does not come in time comes back rejected.
  virtual DiskAnswer QueryFreeSpace(uint8_t drive) = 0;
  // The same answer with the details the drive listing shows, within the same time; a host that
  // has no more to tell gives the answer alone.
  virtual DriveDetails QueryDriveDetails(uint8_t drive) {
    DriveDetails details;
    details.answer = QueryFreeSpace(drive);
    return details;
  }

  // The path that drive (0 = current, 1 to 5 = A to E) stands for, as the drive table has it;
  // empty for no drive, or a host that does not tell.
  virtual std::string DrivePath(uint8_t drive) {
    static_cast<void>(drive);
    return {};
  }
  // --drives --all: the same question of the file systems mounted on `mount_points`, all within
  // the same time together (and with the drives, where the host asks them then); one answer each,
  // in order. A host that knows no such mounts rejects them.
  virtual std::vector<DriveDetails> QueryMountDetails(
      const std::vector<std::string>& mount_points) {
    DriveDetails rejected;
    rejected.answer.SectorsPerCluster = kRejectedDrive;
    return std::vector<DriveDetails>(mount_points.size(), rejected);
  }

  // --watch: starts a long-lived asker for the free space of `drive` (as QueryFreeSpace names
  // it), so that a question each second costs no new process. False when it cannot start.
  virtual bool WatchDrive(uint8_t drive) = 0;
  // Sends the watched drive one question, unless one is still unanswered or the drive has stopped
  // answering; never waits. The answer wakes the next wait for input.
  virtual void AskWatchedDrive() = 0;
  // The answer to the last question, once: None while it has not come. A question left without
  // an answer for 2 s comes back NotAnswering, once; after NotAnswering or Removed nothing more
  // is asked or answered.
  virtual WatchedDriveAnswer TakeWatchedDriveAnswer() = 0;

  // Reads up to `capacity` key bytes, waiting at most `wait_ms` for the first one. Returns how many
  // were read; 0 when none came in time.
  virtual size_t ReadInput(char* buffer, size_t capacity, int wait_ms) = 0;
  // The same, waiting as `wait` says: the key test's way of sleeping until something can happen.
  // Returns 0 when the wait ended without bytes (its time was up, the view has events, a signal).
  virtual size_t ReadInputUntil(char* buffer, size_t capacity, const InputWait& wait) = 0;
  // True once standard input has ended (a script or a closed pipe): the key test then reports a key
  // so that nothing waits forever.
  virtual bool InputEnded() = 0;
  // Standard input is a terminal: a person may be there to press a key.
  virtual bool InputIsTerminal() = 0;
  // Standard input and the terminal output go to one and the same terminal: what the output asks
  // the terminal comes back on the input.
  virtual bool InputIsTheOutputsTerminal() = 0;

  // Bytes for the terminal (standard output).
  virtual void WriteOutput(std::string_view bytes) = 0;
  // Why some bytes for standard output were not written (a full disk, a closed descriptor);
  // empty while every write went through.
  virtual std::string OutputFailure() = 0;
  virtual bool OutputIsTerminal() = 0;
  // Standard output is a terminal whose output processing sends a carriage return before each
  // line feed (OPOST with ONLCR, as a terminal is usually set up).
  virtual bool OutputAddsCarriageReturns() = 0;
  // Colour sequences are left out when the user asked for no colour (NO_COLOR).
  virtual bool ColorAllowed() = 0;
  // Lines for standard error: the platform's own messages, never part of the program's screen.
  virtual void WriteError(std::string_view line) = 0;

  // The terminal's size in character cells; false when standard output is no terminal or the
  // size is unknown.
  virtual bool TerminalSize(int& columns, int& rows) = 0;
  // The terminal window's size in pixels, as the terminal reports it to the kernel; false when
  // unknown (many terminals leave it 0).
  virtual bool TerminalPixelSize(int& width, int& height) = 0;
  // The program is in the terminal's foreground process group: only then are its questions to
  // the terminal answered to it, and not to a shell in front.
  virtual bool InTerminalForeground() = 0;
  // True once after the terminal changed its size (or the program came back from a stop), so a
  // view that fills the terminal draws itself again.
  virtual bool TakeTerminalResized() = 0;
  // Bytes that hand the terminal back as it was found (leave the alternate screen, show the
  // cursor, ...), written on every way out: the end, an error and a signal. Replaces the last
  // call's.
  virtual void SetTerminalRestore(std::string_view bytes) = 0;
  // An environment variable; empty when unset.
  virtual std::string Environment(const char* name) = 0;
  // How the user's locale (LC_ALL, LC_CTYPE, LANG, as the C library takes them) writes `character`
  // on the terminal: its bytes in the locale's codeset, when the codeset holds it and the locale
  // counts it one cell wide; empty otherwise (a character the codeset lacks, a control, a wide
  // character, one whose width the locale does not know).
  virtual std::string OneCellCharacter(char32_t character) = 0;

  // Runs `tmux <arguments>` against the tmux server whose socket TMUX names, and gives what it
  // printed. False when TMUX names none, tmux cannot be run or fails, or it has not answered
  // within kTmuxAnswerMs: a server that hangs must not hang the chart.
  virtual bool AskTmux(const std::vector<std::string>& arguments, std::string& answer) = 0;
  // Starts `tmux -C <arguments>` (a client in control mode, which prints tmux's notices) against
  // the same server, for as long as the program runs or until StopTmuxWatch, and gives a
  // descriptor that becomes readable when it has printed; -1 when it cannot start.
  virtual int StartTmuxWatch(const std::vector<std::string>& arguments) = 0;
  // What it printed since the last call, without waiting. False once it has ended (its
  // descriptor is closed then).
  virtual bool TakeTmuxNotices(std::string& notices) = 0;
  virtual void StopTmuxWatch() = 0;
};

inline constexpr int kTmuxAnswerMs = 2000;

}  // namespace murvex
