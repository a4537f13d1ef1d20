// A real X server (Xvfb) for as long as the object lives, for tests where a window is the subject.
#pragma once

#include <sys/types.h>

#include <string>

namespace murvex::testing {

class XvfbServer {
 public:
  // A screen of 1024 x 768 at `depth` bits of colour.
  explicit XvfbServer(int depth = 24);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // Empty when the server runs; otherwise why not.
  const std::string& Error() const { return error_; }
  // The Xvfb program is not installed: the one reason to skip a test rather than fail it.
  bool Absent() const { return absent_; }
  // The value for DISPLAY, e.g. ":5".
  const std::string& Display() const { return display_; }
  // Ends the server at once, as a desktop that goes away under its clients.
  void Kill();

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string error_;
  bool absent_ = false;
};

}  // namespace murvex::testing
