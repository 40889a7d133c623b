#include "WattloreTesting/ScriptedPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "WattloreTesting/TestCertificate.h"

namespace wtest {

using Clock = std::chrono::steady_clock;

PeerConnection::PeerConnection(int fd, int stopFd) : fd_(fd), stopFd_(stopFd) {
  // A blocking TLS read must not hang a test for ever.
  timeval tv{10, 0};
  setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

PeerConnection::~PeerConnection() {
  if (ssl_) {
    SSL_shutdown(ssl_);
    SSL_free(ssl_);
  }
  if (ctx_) SSL_CTX_free(ctx_);
  close(fd_);
}

bool PeerConnection::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n;
    if (ssl_) {
      size_t written = 0;
      n = SSL_write_ex(ssl_, bytes.data(), bytes.size(), &written) == 1 ? static_cast<ssize_t>(written) : -1;
    } else {
      n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool PeerConnection::Fill(Clock::time_point deadline) {
  char chunk[4096];
  if (!ssl_ || SSL_pending(ssl_) == 0) {
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
      int n = poll(fds, 2, static_cast<int>(left));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 || (fds[1].revents & POLLIN)) return false;
      if (n > 0) break;
    }
  }
  ssize_t n;
  if (ssl_) {
    size_t got = 0;
    n = SSL_read_ex(ssl_, chunk, sizeof chunk, &got) == 1 ? static_cast<ssize_t>(got) : -1;
  } else {
    n = recv(fd_, chunk, sizeof chunk, 0);
  }
  if (n <= 0) return false;
  buffer_.append(chunk, static_cast<size_t>(n));
  received_.append(chunk, static_cast<size_t>(n));
  return true;
}

std::optional<std::string> PeerConnection::ReadLine(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  size_t end;
  while ((end = buffer_.find('\n')) == std::string::npos)
    if (!Fill(deadline)) return std::nullopt;
  std::string line = buffer_.substr(0, end + 1);
  buffer_.erase(0, end + 1);
  return line;
}

std::optional<std::string> PeerConnection::Read(size_t count, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (buffer_.size() < count)
    if (!Fill(deadline)) return std::nullopt;
  std::string out = buffer_.substr(0, count);
  buffer_.erase(0, count);
  return out;
}

bool PeerConnection::WaitClosed(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (Fill(deadline)) {
  }
  return Clock::now() < deadline;
}

bool PeerConnection::StartTls(const TestCertificate& certificate) {
  ctx_ = SSL_CTX_new(TLS_server_method());
  if (!ctx_ || SSL_CTX_use_certificate_file(ctx_, certificate.certFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx_, certificate.keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
    throw std::runtime_error("scripted peer: cannot load the test certificate");
  ssl_ = SSL_new(ctx_);
  SSL_set_fd(ssl_, fd_);
  buffer_.clear();
  return SSL_accept(ssl_) == 1;
}

ScriptedPeer::ScriptedPeer(Session session, const std::string& address) : session_(std::move(session)) {
  signal(SIGPIPE, SIG_IGN);  // OpenSSL writes with write(): a client that hung up must not end the test
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  stopFd_ = eventfd(0, EFD_CLOEXEC);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  socklen_t len = sizeof addr;
  if (listenFd_ < 0 || stopFd_ < 0 || inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1 ||
      bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd_, 8) != 0 ||
      getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("scripted peer: cannot listen on " + address);
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

ScriptedPeer::~ScriptedPeer() {
  eventfd_write(stopFd_, 1);
  thread_.join();
  close(listenFd_);
  close(stopFd_);
}

void ScriptedPeer::Serve() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents & POLLIN) return;
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    {
      std::lock_guard<std::mutex> g(m_);
      ++accepted_;
    }
    std::string transcript;
    {
      PeerConnection c(fd, stopFd_);
      session_(c);
      transcript = c.Received();
    }
    std::lock_guard<std::mutex> g(m_);
    transcripts_.push_back(std::move(transcript));
    cv_.notify_all();
  }
}

std::vector<std::string> ScriptedPeer::Transcripts(size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> g(m_);
  cv_.wait_for(g, timeout, [&] { return transcripts_.size() >= count; });
  return transcripts_;
}

size_t ScriptedPeer::Accepted() {
  std::lock_guard<std::mutex> g(m_);
  return accepted_;
}

}  // namespace wtest
