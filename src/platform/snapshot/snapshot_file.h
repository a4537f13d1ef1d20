// Where the bytes of a snapshot go, for every kind of path a user may name.
#pragma once

#include <string>
#include <string_view>

namespace murvex {

// The path that names standard output.
inline constexpr char kStandardOutputPath[] = "-";

// Puts `bytes` at `path`:
// - "-": standard output;
// - an existing file that is not a plain regular file (a device, a FIFO, a socket, a terminal),
//   or a link into /proc such as /dev/stdout, or a link to such a file: written into, never
//   replaced;
// - otherwise a temporary file beside `path`, renamed over it at once, so no reader sees half of
//   it; an existing file keeps its mode and, where the process may, its owner. A symbolic link to
//   a regular file is itself replaced, its target never written.
// False, with a one-line reason, when the bytes could not all be written; a file that was being
// made is then removed.
bool WriteSnapshotFile(const std::string& path, std::string_view bytes, std::string& why);

// True when WriteSnapshotFile puts a new file at `path` and renames it over what was there (a
// regular file, a link to one, or nothing yet), so a reader sees the old image or the new one,
// never half of one.
bool SnapshotIsReplacedWhole(const std::string& path);

// True when `path` is the terminal whose device is open on `terminal_fd` (so writing the image
// there would garble a chart shown on it); "-" stands for standard output.
bool SnapshotGoesToTerminal(const std::string& path, int terminal_fd);

}  // namespace murvex
