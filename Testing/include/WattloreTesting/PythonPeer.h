// A peer written as a Python script in Testing/, run by Debian's interpreter in a child
// process. The script serves on 127.0.0.1 and prints its port as the first line.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace wtest {

class PythonPeer {
 public:
  // Runs Testing/<script> with `args`. Throws when it does not report a port; `hint`
  // names what may be missing.
  PythonPeer(const std::string& script, const std::vector<std::string>& args, const std::string& hint);
  ~PythonPeer();
  PythonPeer(const PythonPeer&) = delete;
  PythonPeer& operator=(const PythonPeer&) = delete;

  uint16_t Port() const { return port_; }

 private:
  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

}  // namespace wtest
