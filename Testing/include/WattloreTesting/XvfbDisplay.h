// A private X display for tests of X11 code: Xvfb on a free display number, local
// connections only. The server ends with this object, and with the thread that made it
// when the test dies (it gets SIGKILL then).
#pragma once

#include <sys/types.h>

#include <string>

namespace wtest {

class XvfbDisplay {
 public:
  // Throws when Xvfb does not start or report its display.
  XvfbDisplay();
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  // ":<n>", the value for DISPLAY.
  const std::string& Name() const { return name_; }
  pid_t Pid() const { return pid_; }

 private:
  void Stop();

  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace wtest
