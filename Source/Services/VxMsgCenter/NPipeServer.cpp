#include "NPipeServer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "VxSettings/WriteTrace.h"
#include "VxAPI.h"

namespace {

constexpr const char* kModule = "MSGCENTER";

bool ClientHasGone(int err) { return err == EPIPE || err == ECONNRESET || err == ENOTCONN; }

}  // namespace

CPipeConnection::~CPipeConnection() {
  if (m_ServerPipe.IsValid()) m_ServerPipe.DisconnectClient();
}

CNPipeServer::CNPipeServer() : m_relayBuffer(PIPE_BUFFER_SIZE) {
  // Made before the worker exists, so a stop set before it first waits is not lost.
  m_hStopEvent = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

CNPipeServer::~CNPipeServer() {
  Stop();
  if (m_hStopEvent >= 0) close(m_hStopEvent);
}

int CNPipeServer::Start(const std::string& name, int maxClients) {
  m_strName = name;
  m_nMaxClients = maxClients;
  if (m_hStopEvent < 0) return 0;
  AddListener();
  return CreateThread(0);
}

void CNPipeServer::Stop() {
  if (m_hStopEvent >= 0) {
    uint64_t one = 1;
    if (write(m_hStopEvent, &one, sizeof one) < 0) {
      // Cannot fail for a counter this small; the shutdown below still ends a waiting worker late.
    }
  }
  ShutdownThread();
}

int CNPipeServer::GetConnectionCount() {
  std::lock_guard<std::mutex> g(m_lock);
  return static_cast<int>(m_connections.size()) + (m_pListener ? 1 : 0);
}

unsigned long long CNPipeServer::GetTotalBytes() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_nTotalBytes;
}

void CNPipeServer::ThreadEntry() {}

void CNPipeServer::ThreadExit() { WriteTrace(MSGCENTER_TRACE, "CNPipeServer::ThreadExit()......\n"); }

bool CNPipeServer::AddListener() {
  std::lock_guard<std::mutex> g(m_lock);
  const int count = static_cast<int>(m_connections.size()) + (m_pListener ? 1 : 0);
  WriteTrace(MSGCENTER_TRACE, "Start Add Pipe Connection  Now Conn: %d \n", count);
  int err = 0;
  if (static_cast<int>(m_connections.size()) >= m_nMaxClients) {
    err = m_nMaxClients < 1 ? EINVAL : EBUSY;
  } else {
    auto listener = std::make_unique<CNamedPipe>();
    if (listener->Create(m_strName, m_nMaxClients))
      m_pListener = std::move(listener);
    else
      err = errno;
  }
  if (err != 0) {
    WriteTrace(MSGCENTER_TRACE, "创建命名管道错误: %d\n", err);
    InitWatch(kModule, WATCH_ERROR);
    Watch("ServerListen ERROR: %d", err);
    return false;
  }
  WriteTrace(MSGCENTER_TRACE, "Finished Add Pipe Connection,Now Count: %d\n", count + 1);
  return true;
}

void CNPipeServer::DropListener() {
  std::lock_guard<std::mutex> g(m_lock);
  m_pListener.reset();
  m_tNextListen = Clock::now() + std::chrono::milliseconds(m_nListenRetryMs);
}

void CNPipeServer::AcceptClients() {
  for (;;) {
    int fd = m_pListener->ConnectClient();
    if (fd < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // Out of descriptors, say: a listening end kept would wake every pass, so it is
      // dropped and made again after the retry pause.
      WriteTrace(MSGCENTER_TRACE, "ConnectNamedPipe error: %d", errno);
      DropListener();
      return;
    }
    auto c = std::make_unique<CPipeConnection>(fd);
    c->m_nState = PIPE_STATE_READING;  // connected; its first read is the poll below
    std::lock_guard<std::mutex> g(m_lock);
    m_connections.push_back(std::move(c));
    if (static_cast<int>(m_connections.size()) >= m_nMaxClients) {
      // Full: no end waits for another client until one leaves.
      m_pListener.reset();
      return;
    }
  }
}

void CNPipeServer::ReadClient(CPipeConnection& c) {
  ssize_t n = c.m_ServerPipe.Read(m_relayBuffer.data(), m_relayBuffer.size());
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
  if (n <= 0) {
    // Gone, failed, or a message longer than the buffer, as a message-mode pipe refuses it.
    c.m_nState = PIPE_STATE_CLOSED;
    return;
  }
  c.m_nState = PIPE_STATE_RECEIVED;
  c.m_nReceived = static_cast<size_t>(n);
  Relay(c, c.m_nReceived);
  c.m_nState = PIPE_STATE_READING;
}

void CNPipeServer::Relay(const CPipeConnection& from, size_t length) {
  std::lock_guard<std::mutex> g(m_lock);
  m_nTotalBytes += length;
  for (auto& c : m_connections) {
    if (c.get() == &from || c->m_nState != PIPE_STATE_READING) continue;
    if (c->m_ServerPipe.Write(m_relayBuffer.data(), length, m_nWriteTimeoutMs)) continue;
    const int err = errno;
    InitWatch(kModule, WATCH_ERROR);
    if (ClientHasGone(err))
      Watch("Likely that the Service Provider has closed the port.\n");
    else
      Watch("Error to writing to CommFile %x\n", static_cast<unsigned>(err));
    c->m_nState = PIPE_STATE_CLOSED;
  }
}

void CNPipeServer::RemoveClosed() {
  std::lock_guard<std::mutex> g(m_lock);
  for (auto it = m_connections.begin(); it != m_connections.end();) {
    if ((*it)->m_nState != PIPE_STATE_CLOSED) {
      ++it;
      continue;
    }
    WriteTrace(MSGCENTER_TRACE, "DISCONNECT_STAT: %d.......\n", (*it)->m_nState);
    it = m_connections.erase(it);
  }
}

int CNPipeServer::Run() {
  std::vector<pollfd> fds;
  std::vector<CPipeConnection*> clients;
  bool listening;
  {
    std::lock_guard<std::mutex> g(m_lock);
    fds.push_back({m_hStopEvent, POLLIN, 0});
    listening = m_pListener != nullptr;
    if (listening) fds.push_back({m_pListener->GetHandle(), POLLIN, 0});
    for (auto& c : m_connections) {
      fds.push_back({c->m_ServerPipe.GetHandle(), POLLIN, 0});
      clients.push_back(c.get());
    }
  }
  int timeout = -1;
  if (!listening && static_cast<int>(clients.size()) < m_nMaxClients) {
    // Room but no listening end: the pass comes back when the next attempt is due.
    auto due = std::chrono::duration_cast<std::chrono::milliseconds>(m_tNextListen - Clock::now()).count();
    timeout = static_cast<int>(std::max<long long>(due, 0));
  }
  int r = poll(fds.data(), fds.size(), timeout);
  if (r < 0) {
    if (errno == EINTR) return 1;
    InitWatch(kModule, WATCH_INFO);
    Watch("dwWaitForIndex error: %d OF %d\n", errno, static_cast<int>(fds.size()));
    return 0;
  }
  if (fds[0].revents) return 0;

  size_t k = 1;
  if (listening) {
    const short rev = fds[k++].revents;
    if (rev & (POLLERR | POLLHUP | POLLNVAL)) {
      WriteTrace(MSGCENTER_TRACE, "ConnectNamedPipe error: %d", static_cast<int>(rev));
      DropListener();
    } else if (rev & POLLIN) {
      AcceptClients();
    }
  }
  for (size_t i = 0; i < clients.size(); ++i) {
    CPipeConnection& c = *clients[i];
    const short rev = fds[k + i].revents;
    if (!rev || c.m_nState == PIPE_STATE_CLOSED) continue;
    if (rev & POLLIN)
      ReadClient(c);
    else
      c.m_nState = PIPE_STATE_CLOSED;  // hung up or failed
  }
  RemoveClosed();

  bool room;
  {
    std::lock_guard<std::mutex> g(m_lock);
    room = !m_pListener && static_cast<int>(m_connections.size()) < m_nMaxClients;
  }
  if (room && Clock::now() >= m_tNextListen && !AddListener()) m_tNextListen = Clock::now() + std::chrono::milliseconds(m_nListenRetryMs);
  return 1;
}
