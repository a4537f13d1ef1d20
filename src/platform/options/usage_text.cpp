/*
 * Builds the two texts murvex gives about itself, each returned whole as a new string; nothing is
 * read, kept or printed here, so the calls may come in any order. The help is one fixed literal,
 * while the version line is joined from the program's name and a macro set at compile time. Option
 * names, accepted values and the rules on combining them are written out by hand in the help,
 * apart from the checks in ParsePlatformOptions, so a change to one has to be carried to the
 * other.
 */
#include "platform/options/usage_text.h"

namespace murvex {

std::string UsageText() {
  return R"(Usage: murvex [OPTION]... [--] [DRIVE] [/m] [/w]
Shows how full a drive is: a capacity bar, a free and used bar, a disk
cylinder, the figures, the date and a running clock. Any key ends the chart;
then murvex tells how long it ran.

Parameters, read as a DOS command line:
  A to E         the drive to show: a word whose first character is A, B, C,
                 D or E, either case (a:, C:\, d); the last one wins. Without
                 one, the current drive
  /m, /M         monochrome: areas told apart by fill patterns
  /w, /W         first ask for a disk to be inserted and wait for a key
Any other word is ignored, but one beginning with -- is an option; after a
bare --, every word is a parameter. An option that takes a value takes it
after = or as the next word (--snapshot FILE): only that word is its value.

Options:
  --drive=L:PATH   drive L (A to E) is the file system that holds PATH;
                   repeatable
  --drives         list the drive table and exit: sizes in units of 1024
                   (KiB, MiB, GiB, ...), rounded up, one decimal below 10
  --bytes          with --drives: the sizes in exact bytes
  --all            with --drives: also every other mounted file system that
                   has blocks, each once, its drive column empty
  --json           with --drives: the table as JSON, one drive a line, sizes
                   in bytes
  --display=MODE   where the chart is shown: auto (the default), window,
                   terminal or none
  --terminal-graphics=KIND
                   how a terminal shows it: auto (the default: the exact
                   picture where the terminal answers that it shows kitty
                   graphics or sixel, else character blocks), kitty, sixel
                   or blocks
  --snapshot=FILE  write the chart as a PNG image when it closes; a device,
                   FIFO or socket is written into; - is standard output, and
                   the report then goes to standard error
  --watch          follow the drive: its figures are asked for again once a
                   second and the chart is drawn anew when they change, with
                   the rate of the change going on ("Filling at 1.0 MiB/s:
                   full in 42 seconds", "Emptying at ...", "Drive full"); with
                   --display=none and --snapshot, FILE is replaced each
                   second the picture changes, until a signal or a key
  -h, --help       show this text and exit
  -V, --version    show the version and exit

Drives: the current drive is the file system of the current directory; C is
/; D and E are the first two other mounted file systems on block devices; A
and B are none unless --drive gives them one. A drive without a file system,
or one that does not answer within 2 seconds, is an invalid drive; standard
error then says why ("murvex: A: /nonexistent: No such file or directory").

A background job (murvex ... &, or after bg) leaves the terminal to the shell:
it reads no keys there, so every wait for a key ends at once, as at the end of
input, and it draws and clears nothing there; its report is one plain line.

Exit status:
  0      the chart ended by a key or by closing the window (its close
         button, or another program destroying it); "Invalid drive given
         as parameter"; --help, --version, --drives
  1      the graphics screen cannot be opened (the "BGI Error" line), the
         display was lost while it showed the chart or the report window, or
         a drive could not be asked at all (no descriptor or process to spare;
         the reason follows)
  2      a malformed or unknown option, or --watch with --drives, or with
         --display=none and no --snapshot, or --bytes, --all or --json
         without --drives
  3      output could not be written: the snapshot (also none for an invalid
         drive), or standard output (help, version, drive table, report; what
         a pipe has not taken is dropped after 2 seconds, or as the report
         window closes); with --watch, a snapshot that cannot
         be replaced whole (-, a device, a FIFO, a socket), or that its file
         system did not take within 2 seconds (the watch then goes on
         without it until a signal or a key)
  128+n  ended by signal n, after the terminal was handed back; 141 (SIGPIPE)
         silently when the reader of standard output has gone (a closed pipe)
)";
}

// Starting from a std::string makes each + join text, as two bare literals cannot be added.
// MURVEX_VERSION has to be a string literal, quotes included: "1.2" gives murvex 1.2 and a
// newline, while a bare number would not compile.
std::string VersionText() { return std::string("murvex ") + MURVEX_VERSION + "\n"; }

}  // namespace murvex
