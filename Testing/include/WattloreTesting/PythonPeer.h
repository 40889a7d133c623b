// A peer written as a Python script in Testing/, run by Debian's interpreter in a child
// process. The script serves on 127.0.0.1 and prints its port as the first line. The
// peer ends with this object, and with the thread that made it when the test dies
// (killed or crashed): it gets SIGKILL then, and leaves at the end of its standard
// input, which this object holds open (peer_life.py).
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
  pid_t Pid() const { return pid_; }

 private:
  void Stop();  // ends and reaps the peer

  pid_t pid_ = -1;
  int life_ = -1;  // the peer's standard input
  uint16_t port_ = 0;
};

}  // namespace wtest
