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
//   a name of one of the process's descriptors (/dev/fd/N, /proc/self/fd/N), or a link into /proc
//   such as /dev/stdout, or a link to such a file: written into, never replaced;
// - an existing file the user may not write: refused ("Permission denied");
// - otherwise a temporary file beside `path` (its name cut to fit), renamed over it at once, so no
//   reader sees half of it; an existing file keeps its mode and, where the process may, its
//   owner. Where no temporary can be made (a folder the user may not write), an existing file is
//   written over in place. A symbolic link to a regular file is itself replaced, its target never
//   written.
// False, with a one-line reason, when the bytes could not all be written; a file that was being
// made is then removed.
bool WriteSnapshotFile(const std::string& path, std::string_view bytes, std::string& why);

// How long a snapshot may take to write before its file system counts as one that does not answer.
inline constexpr int kSnapshotTimeoutMs = 2000;

// The reason given for a file system that did not answer within `timeout_ms`.
std::string NoAnswerWithin(int timeout_ms);

// The run's one writer child, which does all of the snapshot's work on the file system; started
// when first asked. It holds the program's descriptors (/dev/stdout and /dev/fd/N name its own)
// until told to let go of them.
class SnapshotWriter;
SnapshotWriter& TheSnapshotWriter();
// Ends the writer child; the next question starts another, with the limits (`ulimit -f`) and
// descriptors the program has then.
void EndSnapshotWriter();

// WriteSnapshotFile in the writer child, given up after `timeout_ms` (a mount that does not
// answer); a temporary file may then stay behind on that mount, and `no_answer`, when given, is
// set. A limit on file size is a reason ("File too large"), not the end of the child. The child
// ends with the program: the program's end, or SIGTERM to the child, removes the child's
// temporary file, so the file keeps the picture written last.
bool WriteSnapshotFileWithin(const std::string& path, std::string_view bytes, int timeout_ms,
                             std::string& why, bool* no_answer = nullptr);

// The snapshot a run writes once at its end: in this process, with no child, when the path lies
// on local file systems only and is a regular file or none yet (LiesOnLocalFileSystems), as
// WriteSnapshotFileWithin otherwise. A signal that ends the program meanwhile removes the
// temporary file first.
bool WriteSnapshotFileOnce(const std::string& path, std::string_view bytes, std::string& why);

// True when `path` names standard output: "-", and any name of the file or pipe it is
// (/dev/stdout, /dev/fd/1, the file it was sent to), a character device such as /dev/null aside.
// The path is looked at within kSnapshotTimeoutMs, unless standard output is a character device:
// one on a file system that does not answer is neither.
bool SnapshotIsStandardOutput(const std::string& path);

// True when the checks before the chart looked at `path` and its file system did not answer:
// it is not asked again.
bool SnapshotPathDidNotAnswer(const std::string& path);

// True when WriteSnapshotFile puts a new file at `path` and renames it over what was there (a
// regular file, a link to one, or nothing yet), so a reader sees the old image or the new one,
// never half of one.
bool SnapshotIsReplacedWhole(const std::string& path);

// True when `path` is the terminal whose device is open on `terminal_fd` (so writing the image
// there would garble a chart shown on it); "-" stands for standard output.
bool SnapshotGoesToTerminal(const std::string& path, int terminal_fd);

}  // namespace murvex
