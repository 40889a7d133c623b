#include "WattloreTesting/TcpProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace wtest {

namespace {

struct Pair {
  int client = -1, server = -1;
};

void CloseBoth(Pair& p) {
  for (int fd : {p.client, p.server}) {
    if (fd < 0) continue;
    shutdown(fd, SHUT_RDWR);
    close(fd);
  }
  p.client = p.server = -1;
}

// Copies what `from` has to `to`; false when either side ended.
bool Relay(int from, int to) {
  char buf[65536];
  ssize_t n = recv(from, buf, sizeof buf, 0);
  if (n <= 0) return false;
  for (ssize_t done = 0; done < n;) {
    ssize_t w = send(to, buf + done, size_t(n - done), MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += w;
  }
  return true;
}

}  // namespace

TcpProxy::TcpProxy(const std::string& targetAddress, uint16_t targetPort) : targetPort_(targetPort) {
  in_addr a{};
  std::string host = targetAddress == "localhost" ? "127.0.0.1" : targetAddress;
  if (inet_pton(AF_INET, host.c_str(), &a) != 1) {
    error_ = "not an IPv4 address: " + targetAddress;
    return;
  }
  targetAddress_ = a.s_addr;
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    error_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in s{};
  s.sin_family = AF_INET;
  s.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof s;
  if (listen_ < 0 || bind(listen_, reinterpret_cast<sockaddr*>(&s), sizeof s) != 0 || listen(listen_, 16) != 0 ||
      getsockname(listen_, reinterpret_cast<sockaddr*>(&s), &len) != 0) {
    error_ = std::string("listen: ") + std::strerror(errno);
    return;
  }
  port_ = ntohs(s.sin_port);
  thread_ = std::thread([this] { Loop(); });
}

TcpProxy::~TcpProxy() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> g(m_);
      stop_ = true;
    }
    Wake();
    thread_.join();
  }
  for (int fd : {listen_, wake_[0], wake_[1]})
    if (fd >= 0) close(fd);
}

void TcpProxy::Wake() {
  char c = 1;
  (void)!write(wake_[1], &c, 1);
}

void TcpProxy::Cut() {
  std::unique_lock<std::mutex> g(m_);
  cut_ = true;
  unsigned request = ++cutRequests_;
  if (!thread_.joinable()) return;
  g.unlock();
  Wake();
  g.lock();
  cv_.wait(g, [&] { return cutsDone_ >= request || stop_; });
}

void TcpProxy::Restore() {
  std::lock_guard<std::mutex> g(m_);
  cut_ = false;
}

int TcpProxy::Accepted() {
  std::lock_guard<std::mutex> g(m_);
  return accepted_;
}

void TcpProxy::Loop() {
  std::vector<Pair> pairs;
  for (;;) {
    bool cut;
    unsigned requests;
    {
      std::lock_guard<std::mutex> g(m_);
      if (stop_) break;
      cut = cut_;
      requests = cutRequests_;
    }
    if (cut) {
      for (Pair& p : pairs) CloseBoth(p);
      pairs.clear();
    }
    {
      std::lock_guard<std::mutex> g(m_);
      cutsDone_ = requests;
    }
    cv_.notify_all();

    std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
    for (const Pair& p : pairs) {
      fds.push_back({p.client, POLLIN, 0});
      fds.push_back({p.server, POLLIN, 0});
    }
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
    if (fds[0].revents) {
      char buf[64];
      while (read(wake_[0], buf, sizeof buf) > 0) {
      }
    }
    for (size_t i = 0; i < pairs.size(); ++i) {
      short rc = fds[2 + 2 * i].revents, rs = fds[3 + 2 * i].revents;
      bool alive = true;
      if (rc) alive = Relay(pairs[i].client, pairs[i].server);
      if (alive && rs) alive = Relay(pairs[i].server, pairs[i].client);
      if (!alive) CloseBoth(pairs[i]);
    }
    std::erase_if(pairs, [](const Pair& p) { return p.client < 0; });
    if (fds[1].revents & POLLIN) {
      int c = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      bool refuse;
      {
        std::lock_guard<std::mutex> g(m_);
        ++accepted_;
        refuse = cut_;
      }
      Pair p{c, -1};
      if (!refuse) {
        p.server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in t{};
        t.sin_family = AF_INET;
        t.sin_addr.s_addr = targetAddress_;
        t.sin_port = htons(targetPort_);
        if (p.server < 0 || connect(p.server, reinterpret_cast<sockaddr*>(&t), sizeof t) != 0) refuse = true;
      }
      if (refuse)
        CloseBoth(p);
      else
        pairs.push_back(p);
    }
  }
  for (Pair& p : pairs) CloseBoth(p);
  std::lock_guard<std::mutex> g(m_);
  cutsDone_ = cutRequests_;
  cv_.notify_all();
}

}  // namespace wtest
