#include "WattloreTesting/LoopbackPort.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <set>

namespace wtest {

uint16_t FreeLoopbackPort(int socketType) {
  // The kernel may hand out a port it just gave us again once the probe socket is
  // closed; a test that takes two ports must get two different ones.
  static std::mutex lock;
  static std::set<uint16_t> given;
  std::lock_guard<std::mutex> g(lock);
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = socket(AF_INET, socketType, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    uint16_t port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port = ntohs(a.sin_port);
    if (fd >= 0) close(fd);
    if (port != 0 && given.insert(port).second) return port;
  }
  return 0;
}

}  // namespace wtest
