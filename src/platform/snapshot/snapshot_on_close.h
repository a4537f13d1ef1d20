// --snapshot: the chart as the graphics screen closed, written as a PNG file once the terminal
// has been handed back, so that a file system that does not answer holds up no terminal, and the
// reason of a failure is the last thing the person sees.
#pragma once

#include <string>

#include "platform/seams/host.h"
#include "platform/seams/screen_close_hook.h"

namespace murvex {

class SnapshotOnClose final : public ScreenCloseHook {
 public:
  // `host` takes the message of a failed write; it must outlive this.
  SnapshotOnClose(Host& host, std::string path) : host_(host), path_(std::move(path)) {}

  // Makes the image, keeping it for Write.
  void ScreenClosing(const Surface& surface) override;
  // The image could not be made, or (after Write) not be written.
  bool Failed() const override { return failed_; }

  // Writes the image taken at the close (WriteSnapshotFileOnce: in the program on a local file
  // system, else within kSnapshotTimeoutMs); a failure is told on the host's error output. True
  // when there was nothing to write or all of it went out.
  bool Write();
  // Write, at the end of a run: false, told on the host's error output, when the image was not
  // written or the chart was never shown (an invalid drive), so that there was none to write.
  bool WriteAtTheEnd();

 private:
  Host& host_;
  std::string path_;
  std::string image_;
  std::string why_;  // why the image could not be made
  bool taken_ = false;
  bool failed_ = false;
};

}  // namespace murvex
