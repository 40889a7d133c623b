// A scripted TCP server on loopback: each accepted connection runs a session function
// that sends and reads what the test wants (an SMTP or DNS peer, say), optionally
// switching to TLS, and every byte the client sent is kept as a transcript.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct ssl_st;
struct ssl_ctx_st;

namespace wtest {

struct TestCertificate;

class PeerConnection {
 public:
  PeerConnection(int fd, int stopFd);
  ~PeerConnection();
  PeerConnection(const PeerConnection&) = delete;
  PeerConnection& operator=(const PeerConnection&) = delete;

  bool Send(std::string_view bytes);
  // The next line with its "\n", or nothing when the client closed, the peer stops or
  // `timeout` passed.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  std::optional<std::string> Read(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Reads until the client closes; false when it is still open after `timeout`.
  bool WaitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // Server side of a TLS handshake; false when the client gave up.
  bool StartTls(const TestCertificate& certificate);
  // Every byte received so far (after TLS: the decrypted text).
  const std::string& Received() const { return received_; }

 private:
  // Appends some input to the buffer; false on close, stop or time-out.
  bool Fill(std::chrono::steady_clock::time_point deadline);

  int fd_;
  int stopFd_;
  ssl_ctx_st* ctx_ = nullptr;
  ssl_st* ssl_ = nullptr;
  std::string buffer_;
  std::string received_;
};

class ScriptedPeer {
 public:
  using Session = std::function<void(PeerConnection&)>;
  // Listens on `address` and a free port; connections are served one after the other.
  explicit ScriptedPeer(Session session, const std::string& address = "127.0.0.1");
  ~ScriptedPeer();
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

  uint16_t Port() const { return port_; }
  // Transcripts of the sessions that ended, waiting up to `timeout` for `count` of them.
  std::vector<std::string> Transcripts(size_t count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Number of connections accepted so far.
  size_t Accepted();

 private:
  void Serve();

  Session session_;
  int listenFd_ = -1;
  int stopFd_ = -1;
  uint16_t port_ = 0;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::string> transcripts_;
  size_t accepted_ = 0;
  std::thread thread_;
};

}  // namespace wtest
