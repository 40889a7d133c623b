#include "VxSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "VxAPI.h"
#include "VxThread.h"

namespace {

constexpr const char* kModule = "VxSocket.dll";
constexpr size_t kDefaultQueueLimit = 10000;
constexpr int kReceiveBuffer = 4 << 20;  // a burst of replies from many adapters fits
constexpr int kConnectTimeoutMs = 5000;
constexpr size_t kSpareBuffers = 16;  // packet buffers kept for reuse

#define SOCK_WATCH(level, ...) \
  do {                         \
    InitWatch(kModule, level); \
    Watch(__VA_ARGS__);        \
  } while (0)

void Report(const char* text) { VX_WATCH_ERROR(kModule, text); }

struct Packet {
  std::vector<BYTE> data;  // the bytes and a NUL
  char address[16] = {};
  UINT port = 0;
  bool end = false;  // the connection ended here: onClose follows what came before
};

bool WaitFd(int fd, short events, int timeoutMs, int stopFd = -1) {
  pollfd fds[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int wait = timeoutMs;
    if (timeoutMs >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      wait = static_cast<int>(std::max<long long>(0, left.count()));
    }
    int n = poll(fds, stopFd >= 0 ? 2 : 1, wait);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (stopFd >= 0 && (fds[1].revents & POLLIN)) return false;
    return (fds[0].revents & (events | POLLERR | POLLHUP)) != 0;
  }
}

int PollTimeout(DWORD timeoutMs) {
  return timeoutMs == VXSOCK_INFINITE ? -1 : static_cast<int>(std::min<DWORD>(timeoutMs, 0x7FFFFFFF));
}

}  // namespace

class CSocketComm;

// Hands received packets to the owner, one at a time, in arrival order.
class CDispatchThread : public CVxThread {
 public:
  explicit CDispatchThread(CSocketComm* comm) : m_pComm(comm) {}
  ~CDispatchThread() override { Stop(); }

  // Queues the packet; returns a buffer of a packet already handled, for the next one.
  std::vector<BYTE> Push(Packet&& p);
  // Queues the end of the connection behind the packets received before it.
  void PushEnd() {
    {
      std::lock_guard<std::mutex> g(m_lock);
      if (m_bStop) return;  // the owner is going away: no onClose
      Packet p;
      p.end = true;
      m_queue.push_back(std::move(p));
      ++m_nEnds;
    }
    m_cv.notify_one();
  }
  void Stop() {
    {
      std::lock_guard<std::mutex> g(m_lock);
      m_bStop = true;
      m_queue.clear();
      m_nEnds = 0;
    }
    m_cv.notify_all();
    ShutdownThread();
  }
  size_t Size() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_queue.size() - m_nEnds;
  }
  void SetLimit(size_t limit) {
    std::lock_guard<std::mutex> g(m_lock);
    m_nLimit = limit ? limit : 1;
  }
  unsigned long Dropped() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_nDropped;
  }

 protected:
  int Run() override;

 private:
  CSocketComm* m_pComm;
  std::mutex m_lock;
  std::condition_variable m_cv;
  std::deque<Packet> m_queue;
  size_t m_nEnds = 0;  // end marks in the queue
  bool m_bStop = false;
  size_t m_nLimit = kDefaultQueueLimit;
  unsigned long m_nDropped = 0;
  unsigned long m_nReported = 0;
  // Buffers of handled packets, handed back to the receive thread by Push.
  std::vector<std::vector<BYTE>> m_spares;
  std::vector<BYTE> m_handled;  // dispatch thread: the last packet's, until the next pass
  std::chrono::steady_clock::time_point m_lastReport{};
};

// Waits on the socket; one receive pass per Run.
class CReceiveThread : public CVxThread {
 public:
  explicit CReceiveThread(CSocketComm* comm) : m_pComm(comm) {}
  ~CReceiveThread() override { ShutdownThread(); }

 protected:
  int Run() override;

 private:
  CSocketComm* m_pComm;
};

// Calls onClose for workers whose connection ended; one thread for the process.
class CCleanupThread : public CVxThread {
 public:
  static CCleanupThread& Get() {
    static CCleanupThread* t = [] {
      auto* c = new CCleanupThread;  // lives as long as the process
      c->CreateThread(0);
      return c;
    }();
    return *t;
  }
  void Add(CSocketComm* comm);
  // Takes the worker off the list for good, so no later end of its connection reaches
  // its owner either, and waits for an onClose in progress on it, unless that onClose
  // is the caller (a handler that deletes its own object).
  void Withdraw(CSocketComm* comm);

 protected:
  int Run() override;

 private:
  std::mutex m_lock;
  std::condition_variable m_cv;
  std::list<CSocketComm*> m_list;
  CSocketComm* m_running = nullptr;
  std::thread::id m_runner;
};

class CSocketComm {
 public:
  explicit CSocketComm(CVxSocket* owner) : m_pOwner(owner), m_dispatch(this) {
    m_stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (!m_dispatch.CreateThread(0)) {
      SOCK_WATCH(400, "Create Work thread failed.........\n");
      m_bDispatch = false;
    }
  }
  ~CSocketComm() {
    StopDispatch();
    SOCK_WATCH(400, "DESTRUCT................\n");
    Close();
    if (m_stopFd >= 0) close(m_stopFd);
  }

  // After this nothing reaches the owner any more: neither packets nor onClose.
  void StopDispatch() {
    m_dispatch.Stop();
    CCleanupThread::Get().Withdraw(this);
  }

  int Open(int fd, int type, bool listening) {
    std::lock_guard<std::mutex> g(m_openLock);
    if (m_nSocket.load() >= 0 || m_pReceive) CloseOpen();
    m_nType = type;
    m_bListening = listening;
    m_nSocket = fd;
    uint64_t drain;
    while (read(m_stopFd, &drain, sizeof drain) > 0) {
    }
    m_pReceive = std::make_unique<CReceiveThread>(this);
    if (!m_pReceive->CreateThread(0)) {
      m_nSocket = -1;
      m_pReceive.reset();
      std::lock_guard<std::mutex> f(m_fdLock);
      Retire(fd);
      return 0;
    }
    return 1;
  }

  int Close() {
    SOCK_WATCH(200, "Shutdown Socket ...\n");
    std::lock_guard<std::mutex> g(m_openLock);
    CloseOpen();
    return 1;
  }
  bool IsOpen() const { return m_nSocket.load() >= 0; }

  int Disconnect() {
    std::lock_guard<std::mutex> g(m_openLock);
    std::lock_guard<std::mutex> f(m_fdLock);
    int fd = m_nSocket.load();
    if (fd < 0 || m_nType != VXSOCK_TCP || m_bListening) return 0;
    return shutdown(fd, SHUT_RDWR) == 0 ? 1 : 0;
  }

  // The open handle, kept from being closed until Return: a close meanwhile (the peer
  // ended the connection, or Close on another thread) only shuts it down, so its
  // number is never given to another file while a call still uses it. -1 when closed.
  int Borrow() {
    std::lock_guard<std::mutex> f(m_fdLock);
    int fd = m_nSocket.load();
    if (fd >= 0) ++m_nBorrowers;
    return fd;
  }
  void Return() {
    std::lock_guard<std::mutex> f(m_fdLock);
    if (--m_nBorrowers > 0) return;
    for (int fd : m_retired) ::close(fd);
    m_retired.clear();
  }

  // A pass of the receive thread; 0 ends it.
  int Receive();
  void EndConnection(int fd) {
    {
      std::lock_guard<std::mutex> f(m_fdLock);
      int expected = fd;
      if (m_nSocket.compare_exchange_strong(expected, -1)) {
        shutdown(fd, SHUT_RDWR);
        Retire(fd);
      }
    }
    SOCK_WATCH(400, "Client Disconnected............\n");
    // Through the dispatch queue, so onClose never overtakes the last packets.
    if (m_bDispatch)
      m_dispatch.PushEnd();
    else
      CCleanupThread::Get().Add(this);
  }

  CVxSocket* m_pOwner;
  CDispatchThread m_dispatch;
  bool m_bDispatch = true;
  std::unique_ptr<CReceiveThread> m_pReceive;
  std::mutex m_openLock;
  // Held where a handle is closed or shut down, so nothing acts on a handle number
  // that was closed and given out again.
  std::mutex m_fdLock;
  std::atomic<int> m_nSocket{-1};
  int m_nBorrowers = 0;         // calls using the handle (m_fdLock)
  std::vector<int> m_retired;  // handles closed while borrowed (m_fdLock)
  int m_nType = 0;
  std::atomic<bool> m_bListening{false};
  int m_stopFd = -1;
  std::vector<BYTE> m_spare;  // receive thread only: the next packet's buffer
  bool m_bWithdrawn = false;  // no onClose any more (the clean-up thread's lock)

 private:
  // Shuts the socket down, wakes the receive thread and waits for it (m_openLock held).
  void CloseOpen() {
    int fd;
    {
      std::lock_guard<std::mutex> f(m_fdLock);
      fd = m_nSocket.exchange(-1);
      if (fd >= 0) shutdown(fd, SHUT_RDWR);
    }
    uint64_t one = 1;
    if (write(m_stopFd, &one, sizeof one) < 0) {
    }
    m_pReceive.reset();  // stops and joins the receive thread
    if (fd >= 0) {
      std::lock_guard<std::mutex> f(m_fdLock);
      Retire(fd);
    }
  }
  // Closes a handle that no longer is the object's, or leaves it to the last
  // borrower (m_fdLock held).
  void Retire(int fd) {
    if (m_nBorrowers > 0)
      m_retired.push_back(fd);
    else
      ::close(fd);
  }
};

void CCleanupThread::Add(CSocketComm* comm) {
  {
    std::lock_guard<std::mutex> g(m_lock);
    if (comm->m_bWithdrawn) return;
    m_list.push_back(comm);
  }
  m_cv.notify_all();
}

void CCleanupThread::Withdraw(CSocketComm* comm) {
  std::unique_lock<std::mutex> g(m_lock);
  comm->m_bWithdrawn = true;
  m_list.remove(comm);
  if (m_running == comm && std::this_thread::get_id() != m_runner) m_cv.wait(g, [&] { return m_running != comm; });
}

std::vector<BYTE> CDispatchThread::Push(Packet&& p) {
  bool report = false;
  unsigned long dropped = 0;
  std::vector<BYTE> spare;
  {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_bStop) return spare;
    if (m_queue.size() - m_nEnds >= m_nLimit) {
      m_queue.erase(std::find_if(m_queue.begin(), m_queue.end(), [](const Packet& q) { return !q.end; }));
      ++m_nDropped;
      auto now = std::chrono::steady_clock::now();
      if (now - m_lastReport >= std::chrono::minutes(1)) {
        report = true;
        dropped = m_nDropped - m_nReported;
        m_nReported = m_nDropped;
        m_lastReport = now;
      }
    }
    m_queue.push_back(std::move(p));
    if (!m_spares.empty()) {
      spare = std::move(m_spares.back());
      m_spares.pop_back();
    }
  }
  m_cv.notify_one();
  if (report) SOCK_WATCH(300, "Receive queue full: %lu packets dropped\n", dropped);
  return spare;
}

int CDispatchThread::Run() {
  Packet p;
  {
    std::unique_lock<std::mutex> g(m_lock);
    if (m_handled.capacity() && m_spares.size() < kSpareBuffers) m_spares.push_back(std::move(m_handled));
    m_handled = {};
    // Stop() sets the flag under the lock and wakes us: no need to look on a timer.
    m_cv.wait(g, [&] { return m_bStop || !m_queue.empty(); });
    if (m_bStop) return 0;
    if (m_queue.empty()) return 1;
    p = std::move(m_queue.front());
    m_queue.pop_front();
    if (p.end) --m_nEnds;
  }
  if (p.end) {
    CCleanupThread::Get().Add(m_pComm);
    return 1;
  }
  m_pComm->m_pOwner->OnDataReceived(p.data.data(), static_cast<DWORD>(p.data.size() - 1), p.address, p.port);
  m_handled = std::move(p.data);
  return 1;
}

int CReceiveThread::Run() { return m_pComm->Receive(); }

int CCleanupThread::Run() {
  std::unique_lock<std::mutex> g(m_lock);
  m_cv.wait(g, [&] { return !m_list.empty(); });
  CSocketComm* comm = m_list.front();
  m_list.pop_front();
  m_running = comm;
  m_runner = std::this_thread::get_id();
  g.unlock();
  comm->m_pOwner->onClose(0);
  g.lock();
  m_running = nullptr;
  m_cv.notify_all();
  return 1;
}

int CSocketComm::Receive() {
  int fd = m_nSocket.load();
  if (fd < 0) return 0;
  if (!WaitFd(fd, POLLIN, -1, m_stopFd)) return m_nSocket.load() == fd ? 1 : 0;
  if (m_nSocket.load() != fd) return 0;

  if (m_nType == VXSOCK_TCP && m_bListening) {
    int s = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (s < 0) return 1;
    if (m_pOwner->OnAccept(s) != 0) return 1;
    // Serve the accepted connection with this object from now on.
    std::lock_guard<std::mutex> f(m_fdLock);
    m_bListening = false;
    int expected = fd;
    if (m_nSocket.compare_exchange_strong(expected, s))
      Retire(fd);
    else
      ::close(s);
    return 1;
  }

  BYTE buf[VXSOCK_MAX_PACKET + 1];
  Packet p;
  ssize_t n;
  if (m_nType == VXSOCK_UDP) {
    sockaddr_in from {};
    socklen_t len = sizeof from;
    n = recvfrom(fd, buf, VXSOCK_MAX_PACKET, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) {
      int err = errno;
      if (err == EINTR || err == EAGAIN) return 1;
      m_pOwner->onSocketError(err, nullptr, 0);
      if (err == ECONNREFUSED) SOCK_WATCH(300, "Target not ready...\n");
      SOCK_WATCH(400, "get socket error code:%d res= %d \n", err, static_cast<int>(n));
      return 1;  // a datagram socket ends only through Close
    }
    if (static_cast<size_t>(n) > VXSOCK_MAX_PACKET) {
      SOCK_WATCH(200, "The Data length Large > %d! some data losed\n", static_cast<int>(VXSOCK_MAX_PACKET));
      return 1;
    }
    inet_ntop(AF_INET, &from.sin_addr, p.address, sizeof p.address);
    p.port = ntohs(from.sin_port);
  } else if (m_nType == VXSOCK_TCP) {
    n = recv(fd, buf, VXSOCK_MAX_PACKET, 0);
    if (n < 0) {
      int err = errno;
      if (err == EINTR || err == EAGAIN) return 1;
      m_pOwner->onSocketError(err, nullptr, 0);
      SOCK_WATCH(400, "get socket error code:%d res= %d \n", err, static_cast<int>(n));
      if (err == ECONNRESET) {
        SOCK_WATCH(300, "Target not ready...\n");
        return 1;
      }
    }
    if (n <= 0) {
      EndConnection(fd);
      return 0;
    }
    sockaddr_in peer {};
    socklen_t len = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0) {
      inet_ntop(AF_INET, &peer.sin_addr, p.address, sizeof p.address);
      p.port = ntohs(peer.sin_port);
    }
  } else {
    SOCK_WATCH(400, "Not Support protocol...\n");
    return 0;
  }
  if (!m_bDispatch) return 1;
  // Into a buffer the dispatch thread has finished with: no allocation here and no
  // free of another thread's memory there.
  p.data = std::move(m_spare);
  p.data.assign(buf, buf + n);
  p.data.push_back(0);
  m_spare = m_dispatch.Push(std::move(p));
  return 1;
}

// ---- CVxSocket ----------------------------------------------------------------------

CVxSocket::CVxSocket() : m_pComm(std::make_unique<CSocketComm>(this)) {}

CVxSocket::~CVxSocket() = default;

void CVxSocket::onClose(int) {}

void CVxSocket::OnDataReceived(BYTE* const data, DWORD, const char* peerAddress, UINT peerPort) {
  SOCK_WATCH(200, "%s From %s@%d \n ", reinterpret_cast<const char*>(data), peerAddress ? peerAddress : "",
             static_cast<int>(peerPort));
}

int CVxSocket::OnAccept(int) { return 0; }

void CVxSocket::onSocketError(int error, const char*, UINT) { SOCK_WATCH(400, "Socket Error:%d For \n", error); }

namespace {

// The handle, borrowed for the length of one call.
struct HandleLoan {
  explicit HandleLoan(CSocketComm& c) : comm(c), fd(c.Borrow()) {}
  ~HandleLoan() {
    if (fd >= 0) comm.Return();
  }
  HandleLoan(const HandleLoan&) = delete;
  HandleLoan& operator=(const HandleLoan&) = delete;
  CSocketComm& comm;
  const int fd;
};

int NewSocket(int type) {
  return socket(AF_INET, (type == VXSOCK_TCP ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
}

void SetReceiveBuffer(int fd) {
  int size = kReceiveBuffer;
  if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

bool Resolve(const char* host, sockaddr_in& out) {
  out = {};
  out.sin_family = AF_INET;
  std::string h = (host && *host) ? host : "127.0.0.1";
  if (inet_pton(AF_INET, h.c_str(), &out.sin_addr) == 1) return true;
  addrinfo hints {};
  hints.ai_family = AF_INET;
  addrinfo* res = nullptr;
  if (getaddrinfo(h.c_str(), nullptr, &hints, &res) != 0 || !res) return false;
  out.sin_addr = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
  freeaddrinfo(res);
  return true;
}

}  // namespace

int CVxSocket::CreateSocket(UINT port, int type, UINT options) { return CreateSocket(port, type, options, nullptr); }

int CVxSocket::CreateSocket(UINT port, int type, UINT options, const char* address) {
  sockaddr_in addr {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (port == 0 || port > 65535 || (address && *address && inet_pton(AF_INET, address, &addr.sin_addr) != 1)) {
    errno = EINVAL;
    return 0;
  }
  if (type != VXSOCK_TCP && type != VXSOCK_UDP) return 0;
  // Creating again replaces the open socket, whose port is free again at once.
  if (m_pComm->IsOpen()) m_pComm->Close();
  int fd = NewSocket(type);
  if (fd < 0) return 0;
  int on = 1;
  bool ok = true;
  if (options & VXSOCK_REUSEADDR) ok = setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0;
  if (ok && type == VXSOCK_UDP && (options & VXSOCK_BROADCAST))
    ok = setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
  if (ok && type == VXSOCK_UDP) SetReceiveBuffer(fd);
  ok = ok && bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  if (ok && type == VXSOCK_TCP) ok = listen(fd, SOMAXCONN) == 0;
  if (!ok) {
    int e = errno;
    ::close(fd);
    errno = e;
    return 0;
  }
  return m_pComm->Open(fd, type, type == VXSOCK_TCP);
}

int CVxSocket::ConnectTo(const char* host, UINT port, int type) {
  if (m_pComm->m_nSocket.load() >= 0) return 0;
  if (port == 0 || port > 65535 || (type != VXSOCK_TCP && type != VXSOCK_UDP)) return 0;
  sockaddr_in addr {};
  if (!Resolve(host, addr)) return 0;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  int fd = NewSocket(type);
  if (fd < 0) return 0;
  if (type == VXSOCK_UDP) {
    int on = 1;
    if (addr.sin_addr.s_addr == htonl(INADDR_BROADCAST)) setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    SetReceiveBuffer(fd);
  }
  // The kernel chooses the local address: binding to the host name's address would
  // take 127.0.1.1 on Debian and make every remote connection fail.
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int rc = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  bool ok = rc == 0;
  if (!ok && errno == EINPROGRESS && WaitFd(fd, POLLOUT, kConnectTimeoutMs)) {
    int err = 0;
    socklen_t len = sizeof err;
    ok = getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
  }
  fcntl(fd, F_SETFL, flags);
  if (!ok) {
    ::close(fd);
    return 0;
  }
  return m_pComm->Open(fd, type, false);
}

int CVxSocket::Accept(int socket) {
  if (socket < 0) return 0;
  return m_pComm->Open(socket, VXSOCK_TCP, false);
}

int CVxSocket::Send(BYTE* const data, DWORD length, DWORD timeoutMs) {
  if (!data) {
    Report("NULL != lpBuffer");
    return 0;
  }
  HandleLoan h(*m_pComm);
  const int fd = h.fd;
  if (fd < 0 || !WaitFd(fd, POLLOUT, PollTimeout(timeoutMs))) return 0;
  size_t done = 0;
  while (done < length) {
    // Never blocks in send: a peer that stops reading would hold the caller for ever.
    ssize_t n = send(fd, data + done, length - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && WaitFd(fd, POLLOUT, PollTimeout(timeoutMs))) continue;
    if (n <= 0) return 0;
    done += static_cast<size_t>(n);
    if (m_pComm->m_nType == VXSOCK_UDP) break;
  }
  return 1;
}

int CVxSocket::SendTo(BYTE* const data, DWORD length, const char* address, UINT port, DWORD timeoutMs) {
  if (!address || !*address) return 1;
  if (!data) {
    Report("NULL != lpBuffer");
    return 0;
  }
  HandleLoan h(*m_pComm);
  const int fd = h.fd;
  if (fd < 0) return 0;
  sockaddr_in to {};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, address, &to.sin_addr) != 1) return 0;
  if (!WaitFd(fd, POLLOUT, PollTimeout(timeoutMs))) return 0;
  for (;;) {
    ssize_t n = sendto(fd, data, length, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
    if (n < 0 && errno == EINTR) continue;
    return n == static_cast<ssize_t>(length) ? 1 : 0;
  }
}

int CVxSocket::Close() { return m_pComm->Close(); }

int CVxSocket::Disconnect() { return m_pComm->Disconnect(); }

void CVxSocket::StopDispatch() { m_pComm->StopDispatch(); }

int CVxSocket::IsOpen() { return m_pComm->IsOpen() ? 1 : 0; }

int CVxSocket::GetPeerName(UINT& port, char* address, int size) {
  if (!address || size < 16) return 0;
  HandleLoan h(*m_pComm);
  const int fd = h.fd;
  sockaddr_in peer {};
  socklen_t len = sizeof peer;
  if (fd < 0 || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) return 0;
  inet_ntop(AF_INET, &peer.sin_addr, address, static_cast<socklen_t>(size));
  port = ntohs(peer.sin_port);
  return 1;
}

int CVxSocket::GetBuffDataSize() { return static_cast<int>(m_pComm->m_dispatch.Size()); }

void CVxSocket::SetQueueLimit(size_t packets) { m_pComm->m_dispatch.SetLimit(packets); }

unsigned long CVxSocket::GetDroppedCount() { return m_pComm->m_dispatch.Dropped(); }
