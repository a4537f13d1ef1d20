// --snapshot: the chart written as a PNG file when the graphics screen closes.
#pragma once

#include <string>

#include "platform/seams/host.h"
#include "platform/seams/screen_close_hook.h"

namespace murvex {

class SnapshotOnClose final : public ScreenCloseHook {
 public:
  // `host` takes the message of a failed write; it must outlive this.
  SnapshotOnClose(Host& host, std::string path) : host_(host), path_(std::move(path)) {}

  void ScreenClosing(const Surface& surface) override;
  bool Failed() const override { return failed_; }

 private:
  Host& host_;
  std::string path_;
  bool failed_ = false;
};

}  // namespace murvex
