// Descriptors 0 to 2 as the program found them, and whole writes to them.
#pragma once

#include <string>
#include <string_view>

namespace murvex {

// Opens /dev/null on each of descriptors 0 to 2 that is not open, so that the next file opened
// (a library's socket, the snapshot) never becomes standard input or output by accident. Called
// first thing in main, before anything else opens a file. Remembers which were closed.
void SecureStandardStreams();

// True when descriptor `fd` (0 to 2) was closed as the program started: output sent to it was
// never written anywhere.
bool StandardStreamWasClosed(int fd);
// Why output to a descriptor that was closed at the start counts as not written.
inline constexpr char kClosedAtStart[] = "it was closed when murvex started";

// What WriteFully says when the reader has gone away (a closed pipe).
std::string BrokenPipeText();
// Ends the process as SIGPIPE ends other tools: by that signal, silently (status 141).
[[noreturn]] void EndByBrokenPipe();

// Writes all of `bytes` to `fd`, waiting for a slow reader. False, with why in `why` (a full
// disk, a reader gone away), when not every byte went out.
bool WriteFully(int fd, std::string_view bytes, std::string& why);
// The same to standard output, which says kClosedAtStart where it was closed when the program
// started.
bool WriteStandardOutput(std::string_view bytes, std::string& why);

}  // namespace murvex
