// A TCP relay on loopback between a client under test and a real server, which a test
// can cut and restore to stand in for a server that goes away and comes back, without
// stopping the server other tests share.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace wtest {

class TcpProxy {
 public:
  // Relays 127.0.0.1:Port() to the IPv4 address and port given.
  TcpProxy(const std::string& targetAddress, uint16_t targetPort);
  ~TcpProxy();
  TcpProxy(const TcpProxy&) = delete;
  TcpProxy& operator=(const TcpProxy&) = delete;

  // Empty when the relay listens; else why not.
  const std::string& Error() const { return error_; }
  uint16_t Port() const { return port_; }
  // "127.0.0.1:<port>", the server text of the database layer.
  std::string Server() const { return "127.0.0.1:" + std::to_string(port_); }

  // Closes every relayed connection; until Restore, a new connection is accepted and
  // closed at once, as by a server that is down. Returns once the connections are closed.
  void Cut();
  void Restore();
  // Connections accepted so far, refused ones included.
  int Accepted();

 private:
  void Loop();
  void Wake();

  std::string error_;
  uint16_t port_ = 0;
  uint32_t targetAddress_ = 0;  // network order
  uint16_t targetPort_ = 0;
  int listen_ = -1;
  int wake_[2] = {-1, -1};

  std::mutex m_;
  std::condition_variable cv_;
  bool cut_ = false;
  bool stop_ = false;
  unsigned cutRequests_ = 0, cutsDone_ = 0;
  int accepted_ = 0;
  std::thread thread_;
};

}  // namespace wtest
