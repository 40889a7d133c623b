// A web server on loopback for the event file tests: every GET gets the response the
// test has set, and the request lines are kept.
#pragma once

#include <mutex>
#include <string>

#include "WattloreTesting/ScriptedPeer.h"

class WebServer {
 public:
  explicit WebServer(const std::string& address = "127.0.0.1")
      : peer_(
            [this](wtest::PeerConnection& c) {
              for (;;) {
                auto line = c.ReadLine();
                if (!line || *line == "\r\n") break;
              }
              std::string response;
              bool stall;
              {
                std::lock_guard<std::mutex> g(m_);
                response = response_;
                stall = stall_;
              }
              c.Send(response);
              if (stall) c.WaitClosed();
            },
            address) {}

  uint16_t Port() const { return peer_.Port(); }
  void SetResponse(const std::string& response, bool stall = false) {
    std::lock_guard<std::mutex> g(m_);
    response_ = response;
    stall_ = stall;
  }
  // A file served with its length under the field name `field`.
  void SetFile(const std::string& body, const std::string& field = "Content-Length") {
    SetResponse("HTTP/1.0 200 OK\r\nServer: adapter\r\n" + field + ": " + std::to_string(body.size()) + "\r\n\r\n" +
                body);
  }
  wtest::ScriptedPeer& Peer() { return peer_; }

 private:
  std::mutex m_;
  std::string response_;
  bool stall_ = false;
  wtest::ScriptedPeer peer_;  // last: it serves until it is destroyed, first
};
