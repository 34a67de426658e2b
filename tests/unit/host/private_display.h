// A private X display for tests and benchmarks that open windows: an Xvfb server of this process's
// own, on a display number the server picks itself, so several can run side by side and no display
// of the machine is needed or touched.
#pragma once
#include <string>
#include <sys/types.h>

namespace vh::test {

class PrivateDisplay {
 public:
  PrivateDisplay() = default;
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;
  ~PrivateDisplay() { stop(); }

  // Starts the server with one screen of that size ("WIDTHxHEIGHTxDEPTH") and points DISPLAY at it.
  // Returns an error text, or empty once it runs.
  std::string start(const std::string& screen = "1280x1024x24");
  void stop();

 private:
  pid_t pid_ = -1;
};

}  // namespace vh::test
