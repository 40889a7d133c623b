// The maintenance commands from other processes: a Unix-domain socket in the run
// folder that takes one command per connection from root or the service's own user
// and hands it to the host window as WM_COPYDATA.
#pragma once

#include <optional>
#include <string>
#include <thread>

#include "VxPlatform/Window.h"

// <run folder>WattloreService.ctl
std::string ControlSocketPath();

class CControlServer {
 public:
  explicit CControlServer(HWND target);
  ~CControlServer();
  CControlServer(const CControlServer&) = delete;
  CControlServer& operator=(const CControlServer&) = delete;
  // Binds the socket and starts serving. False when it cannot be bound.
  bool Listen();

 private:
  void Serve();
  void Handle(int fd);

  HWND m_target;
  std::string m_path;
  int m_listen = -1;
  int m_wake = -1;
  std::thread m_thread;
};

// Sends one command (request: code u32, length u32, text; answer: i32, all little
// endian). The host's answer, or nothing when the service cannot be reached.
std::optional<int> SendControlCommand(unsigned code, const std::string& text);
