// --display=none --watch --snapshot=FILE: the chart shown as a file. Each time the picture has
// changed when the program looks for input, FILE is replaced whole by the new picture, so that a
// page, a dashboard or a panel that polls it always reads a whole image.
#pragma once

#include <cstdint>
#include <string>

#include "platform/seams/host.h"
#include "platform/seams/screen_close_hook.h"
#include "platform/seams/screen_view.h"

namespace murvex {

// Why `path` cannot be kept as a file that is replaced whole (standard output, a device, a FIFO,
// a socket, a directory, a folder where no file can be made, or a file system that does not
// answer within kSnapshotTimeoutMs); empty when it can, and the writer child then lets go of the
// program's descriptors. The file system is asked in the writer child.
std::string WhyNotReplaceable(const std::string& path);

class SnapshotWatch final : public ScreenView, public ScreenCloseHook {
 public:
  // `host` takes the message of a failed write; it must outlive this.
  SnapshotWatch(Host& host, std::string path) : host_(host), path_(std::move(path)) {}

  bool CanShowGraphics() override { return true; }
  bool Open(std::string&) override { return true; }
  // Writes the picture when it changed since the last write.
  void Refresh(const Surface& surface, const ScreenDelta& changes, std::string& keys) override;
  void Close() override {}
  // Nobody at a keyboard looks at the file: the end of standard input is no key, so a service
  // can run it with </dev/null. A key on a terminal still ends it.
  bool TakesKeys() override { return true; }

  // The last picture, if it is not the one written last.
  void ScreenClosing(const Surface& surface) override { Write(surface); }
  bool Failed() const override { return failed_; }

  int Writes() const { return writes_; }

 private:
  // Writes `surface` unless it is the picture written last.
  void Write(const Surface& surface);

  Host& host_;
  std::string path_;
  static constexpr uint64_t kNothingWritten = UINT64_MAX;
  uint64_t written_version_ = kNothingWritten;
  int writes_ = 0;
  bool failed_ = false;
  bool no_answer_ = false;  // a write was given up: its file system did not answer
};

}  // namespace murvex
