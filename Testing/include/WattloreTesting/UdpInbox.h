// A UDP socket on a free loopback port that keeps the datagrams sent to it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace wtest {

class UdpInbox {
 public:
  UdpInbox() {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
    timeval tv{10, 0};  // the longest wait for an awaited datagram
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  ~UdpInbox() {
    if (fd_ >= 0) close(fd_);
  }
  UdpInbox(const UdpInbox&) = delete;
  UdpInbox& operator=(const UdpInbox&) = delete;

  // 0 when the socket could not be made.
  uint16_t Port() const { return port_; }

  // The datagrams that arrived, waiting for `count` of them; then any that follow.
  std::vector<std::string> Received(size_t count) {
    std::vector<std::string> out;
    char buffer[2048];
    for (;;) {
      ssize_t n = recv(fd_, buffer, sizeof buffer, out.size() < count ? 0 : MSG_DONTWAIT);
      if (n < 0) break;
      out.emplace_back(buffer, static_cast<size_t>(n));
    }
    return out;
  }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

}  // namespace wtest
