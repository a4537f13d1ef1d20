// The host's standard output, usually a terminal, and its standard error.
#pragma once

#include <string>
#include <string_view>

namespace murvex {

class TerminalOutput {
 public:
  virtual ~TerminalOutput() = default;

  // Bytes for the terminal (standard output).
  virtual void WriteOutput(std::string_view bytes) = 0;
  // Why some bytes for standard output were not written (a full disk, a closed descriptor);
  // empty while every write went through.
  virtual std::string OutputFailure() const = 0;
  virtual bool OutputIsTerminal() const = 0;
  // Standard output is a terminal whose output processing sends a carriage return before each
  // line feed (OPOST with ONLCR, as a terminal is usually set up).
  virtual bool OutputAddsCarriageReturns() const = 0;
  // Lines for standard error: the platform's own messages, never part of the program's screen.
  virtual void WriteError(std::string_view line) = 0;

  // The terminal's size in character cells; false when standard output is no terminal or the
  // size is unknown.
  virtual bool TerminalSize(int& columns, int& rows) const = 0;
  // The terminal window's size in pixels, as the terminal reports it to the kernel; false when
  // unknown (many terminals leave it 0).
  virtual bool TerminalPixelSize(int& width, int& height) const = 0;
  // The program is in the terminal's foreground process group: only then are its questions to
  // the terminal answered to it, and not to a shell in front.
  virtual bool InTerminalForeground() const = 0;
  // True once after the terminal changed its size (or the program came back from a stop), so a
  // view that fills the terminal draws itself again.
  virtual bool TakeTerminalResized() = 0;
  // Bytes that hand the terminal back as it was found (leave the alternate screen, show the
  // cursor, ...), written on every way out: the end, an error and a signal. Replaces the last
  // call's.
  virtual void SetTerminalRestore(std::string_view bytes) = 0;
};

}  // namespace murvex
