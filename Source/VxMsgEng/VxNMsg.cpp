#include "VxNMsg.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "MsgPump.h"
#include "NMsgTesting.h"
#include "VxAPI.h"
#include "VxSocket.h"
#include "VxThread.h"

namespace {

constexpr const char* kModule = "VxMsgEng.dll";
constexpr BYTE kMagic[4] = {0xD7, 0x09, 0xD7, 0x09};
constexpr const char* kLoopback = "127.0.0.1";
// Ended connections still handing their last packets over are not counted against
// the connection limit; this bounds how many of them may pile up behind slow handlers.
constexpr size_t kMaxEnding = 1024;
// How long a new connection waits for the clean-up thread to catch up with that pile
// before it is refused: a busy machine slows the clean-up down without anything wrong.
constexpr auto kPileWait = std::chrono::seconds(10);
constexpr auto kReportInterval = std::chrono::minutes(1);

using Clock = std::chrono::steady_clock;

#define NMSG_WATCH(level, ...) (InitWatch(kModule, (level)), Watch(__VA_ARGS__))
#define NMSG_REPORT(text) VX_WATCH_ERROR(kModule, (text))

void WatchDump(const BYTE* data, size_t length) {
  InitWatch(kModule, WATCH_PROGRESS);
  Watch(data, static_cast<int>(length), nullptr);
}

WORD GetU16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

// What the front of a receive buffer holds.
enum class Frame { Incomplete, Garbage, Complete };

// Judges the head at `p` (`n` bytes buffered); `total` is the whole PDU's length.
Frame Judge(const BYTE* p, size_t n, size_t& total) {
  if (n < size_t(NMSG_HEAD_SIZE)) return Frame::Incomplete;
  if (std::memcmp(p, kMagic, sizeof kMagic) != 0) return Frame::Garbage;
  const WORD headLen = GetU16(p + 4), dataLen = GetU16(p + 6);
  if (headLen != NMSG_HEAD_SIZE || dataLen < NMSG_MIN_DATA) return Frame::Garbage;
  total = size_t(NMSG_HEAD_SIZE) + dataLen + 2;
  if (total > size_t(NMSG_MAX_PDU)) return Frame::Garbage;
  if (n < total) return Frame::Incomplete;
  const BYTE* end = p + NMSG_HEAD_SIZE + dataLen - 2;
  return end[0] == 0xFF && end[1] == 0xFF ? Frame::Complete : Frame::Garbage;
}

// Closes with a reset, so a sender whose connection was refused sees a failure
// instead of an orderly close that looks like a delivered message.
void Refuse(int socket) {
  linger abort{1, 0};
  setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  ::close(socket);
}

std::vector<BYTE> BuildPdu(const std::vector<BYTE>& form, const tagVxk_PDU_HEAD* head) {
  CArchive ar;
  ar.Write(kMagic, sizeof kMagic);
  // The lengths always describe what follows: a head whose lengths did not would make
  // every receiver drop the connection.
  ar << static_cast<WORD>(NMSG_HEAD_SIZE) << static_cast<WORD>(form.size() + 2);
  if (head)
    ar << head->wOrder << head->byVersion << head->dwCommand;
  else
    ar << WORD(0) << BYTE(1) << DWORD(0);
  ar.Write(form.data(), form.size());
  ar << WORD(0xFFFF);
  std::vector<BYTE> pdu = ar.Detach();
  const WORD sum = GetCheckSum(pdu.data(), static_cast<int>(pdu.size()));
  pdu.push_back(static_cast<BYTE>(sum));
  pdu.push_back(static_cast<BYTE>(sum >> 8));
  return pdu;
}

}  // namespace

WORD GetCheckSum(BYTE* data, int) {
  if (!data) NMSG_REPORT("pCheckSum");
  return 0;
}

class CNetServerSocket;

// One connection: an accepted peer, or the worker's sending socket (no server and no
// engine), which only reports what a peer may send back.
class CNetClientSocket : public CVxSocket {
 public:
  CNetClientSocket(CNetServerSocket* server, CVxNMsg* engine, HWND window, UINT message, Clock::time_point now = {})
      : m_pServer(server), m_pVxkNetMsgEngine(engine), m_hWnd(window), m_uMsg(message), m_since(now) {}
  ~CNetClientSocket() override {
    StopDispatch();
    Close();
  }

  void OnDataReceived(BYTE* const data, DWORD length, const char* peerAddress, UINT peerPort) override;
  void onClose(int reason) override;
  // Still open, with nothing received waiting to be handled, and no PDU completed
  // since `timeout` before `now` (counted from the accept or the last PDU): the peer,
  // not a slow handler, holds the connection up.
  bool Stalled(Clock::time_point now, Clock::duration timeout) {
    return IsOpen() && !m_bHandling && GetBuffDataSize() == 0 && now - m_since.load() >= timeout;
  }
  // Ends a stalled connection; true the first time (its receive thread may not have
  // seen the end yet when the next check comes).
  bool DropStalled() {
    if (m_bStallDropped) return false;
    m_bStallDropped = true;
    return Disconnect() != 0;
  }

 private:
  // Takes every complete PDU from the front of the buffer; false on garbage.
  bool TakeFrames(const char* peerAddress, UINT peerPort);
  bool Deliver(size_t total, const char* peerAddress, UINT peerPort);

  CNetServerSocket* const m_pServer;
  CVxNMsg* const m_pVxkNetMsgEngine;
  const HWND m_hWnd;
  const UINT m_uMsg;
  std::vector<BYTE> m_buffer;  // NMSG_MAX_PDU bytes once the first data arrive
  size_t m_nFill = 0;
  bool m_bDropped = false;  // garbage came: the rest of the connection is ignored
  std::atomic<Clock::time_point> m_since;  // when the PDU now awaited began to be awaited
  std::atomic<bool> m_bHandling{false};    // OnDataReceived runs
  bool m_bStallDropped = false;             // the server's lock
};

// The listening socket: accepts peers up to the connection limit.
class CNetServerSocket : public CVxSocket {
 public:
  explicit CNetServerSocket(CVxNMsg* engine) : m_pVxkNetMsgEngine(engine) {}
  ~CNetServerSocket() override { Shutdown(); }

  void SetTarget(HWND window, UINT message) {
    m_hWnd = window;
    m_uMsg = message;
  }
  void SetLimit(int connections) {
    std::lock_guard<std::mutex> g(m_lock);
    m_nLimit = size_t(std::max(connections, 1));
  }
  void SetIdleTimeout(DWORD ms) {
    std::lock_guard<std::mutex> g(m_lock);
    m_idleTimeout = std::chrono::milliseconds(ms);
  }
  void SetClock(std::function<Clock::time_point()> clock) {
    std::lock_guard<std::mutex> g(m_lock);
    m_clock = clock ? std::move(clock) : [] { return Clock::now(); };
  }
  Clock::time_point Now() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_clock();
  }
  int OnAccept(int socket) override;
  // Ends the connections that stalled in the middle of a PDU.
  void DropStalled();
  // Called by a connection on the clean-up thread just before it deletes itself.
  void Release(CNetClientSocket* client);
  // Stops accepting, ends every connection and waits until each has let go.
  void Shutdown();

  void CountReceived(DWORD bytes) { m_nReceived += bytes; }
  unsigned long long Received() const { return m_nReceived; }
  unsigned long PileWaits() const { return m_nPileWaits; }
  int Connections() {
    std::lock_guard<std::mutex> g(m_lock);
    return static_cast<int>(m_clients.size());
  }

 private:
  CVxNMsg* const m_pVxkNetMsgEngine;
  HWND m_hWnd = nullptr;
  UINT m_uMsg = 0;
  std::mutex m_lock;
  std::condition_variable m_released;  // a connection left m_clients, or closing began
  std::vector<CNetClientSocket*> m_clients;
  size_t m_nLimit = NMSG_DEFAULT_CONNECTIONS;
  bool m_bClosing = false;
  std::atomic<unsigned long long> m_nReceived{0};
  std::atomic<unsigned long> m_nPileWaits{0};  // accepts that waited for the clean-up
  std::function<Clock::time_point()> m_clock = [] { return Clock::now(); };
  Clock::duration m_idleTimeout = std::chrono::milliseconds(NMSG_IDLE_TIMEOUT);
  unsigned long m_nTimedOut = 0;  // connections dropped for stalling
  unsigned long m_nReported = 0;  // of them, those written to the watch log
  bool m_bEverReported = false;
  Clock::time_point m_lastReport{};
};

int CNetServerSocket::OnAccept(int socket) {
  std::unique_lock<std::mutex> g(m_lock);
  // A connection whose peer has gone counts no more, although its object lives on
  // until its last packets were handled.
  size_t open = 0;
  auto ending = [&] {
    open = size_t(std::count_if(m_clients.begin(), m_clients.end(), [](CNetClientSocket* c) {
      return c->IsOpen() != 0;
    }));
    return m_clients.size() - open;
  };
  // The peer waits in the listen queue meanwhile, as behind any busy server.
  if (ending() >= kMaxEnding) {
    ++m_nPileWaits;
    m_released.wait_for(g, kPileWait, [&] { return m_bClosing || ending() < kMaxEnding; });
  }
  if (m_bClosing || open >= m_nLimit || m_clients.size() - open >= kMaxEnding) {
    Refuse(socket);  // before anything is read from it
    NMSG_WATCH(300, "VxMsgEng: %zu connections open, a new one was refused\n", open);
    return 1;
  }
  auto* client = new CNetClientSocket(this, m_pVxkNetMsgEngine, m_hWnd, m_uMsg, m_clock());
  if (!client->Accept(socket)) {  // the handle is closed again
    delete client;
    return 1;
  }
  m_clients.push_back(client);
  return 1;
}

void CNetServerSocket::Release(CNetClientSocket* client) {
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), client), m_clients.end());
  }
  m_released.notify_all();
}

void CNetServerSocket::DropStalled() {
  unsigned long report = 0;
  {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_idleTimeout.count() == 0) return;
    const Clock::time_point now = m_clock();
    for (CNetClientSocket* c : m_clients)
      if (c->Stalled(now, m_idleTimeout) && c->DropStalled()) ++m_nTimedOut;
    if (m_nTimedOut > m_nReported && (!m_bEverReported || now - m_lastReport >= kReportInterval)) {
      report = m_nTimedOut - m_nReported;
      m_nReported = m_nTimedOut;
      m_bEverReported = true;
      m_lastReport = now;
    }
  }
  if (report)
    NMSG_WATCH(300, "VxMsgEng: %lu connection(s) stalled in the middle of a packet and were closed\n", report);
}

void CNetServerSocket::Shutdown() {
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_bClosing = true;  // also ends an OnAccept waiting for the pile to shrink
  }
  m_released.notify_all();
  Close();  // joins the thread that runs OnAccept: no connection is added after this
  {
    std::lock_guard<std::mutex> g(m_lock);
    for (CNetClientSocket* c : m_clients) c->Disconnect();
  }
  // A connection's handler may be sending a window message to this thread.
  PumpMessagesUntil([this] { return Connections() == 0; });
}

void CNetClientSocket::onClose(int) {
  if (!m_pServer) return;  // the sending socket belongs to the worker
  m_pServer->Release(this);
  delete this;
}

void CNetClientSocket::OnDataReceived(BYTE* const data, DWORD length, const char* peerAddress, UINT peerPort) {
  if (!m_pVxkNetMsgEngine || !m_pServer) {
    NMSG_REPORT("m_pVxkNetMsgEngine");
    return;
  }
  if (m_bDropped) return;
  m_bHandling = true;
  struct Handled {
    std::atomic<bool>& flag;
    ~Handled() { flag = false; }
  } handled{m_bHandling};
  m_pServer->CountReceived(length);
  if (m_buffer.empty()) m_buffer.resize(NMSG_MAX_PDU);
  // A sound PDU is never longer than the buffer, so a full buffer always starts with
  // a complete one and every round takes in at least one byte.
  for (DWORD at = 0; at < length;) {
    const size_t take = std::min<size_t>(length - at, m_buffer.size() - m_nFill);
    std::memcpy(m_buffer.data() + m_nFill, data + at, take);
    m_nFill += take;
    at += static_cast<DWORD>(take);
    if (!TakeFrames(peerAddress, peerPort)) {
      NMSG_WATCH(300, "VxMsgEng: [%s:%u] sent data that is no packet, connection closed\n", peerAddress,
                 peerPort);
      m_bDropped = true;
      m_nFill = 0;
      Disconnect();
      return;
    }
  }
}

bool CNetClientSocket::TakeFrames(const char* peerAddress, UINT peerPort) {
  for (;;) {
    size_t total = 0;
    switch (Judge(m_buffer.data(), m_nFill, total)) {
      case Frame::Incomplete:
        return true;
      case Frame::Garbage:
        return false;
      case Frame::Complete:
        break;
    }
    if (!Deliver(total, peerAddress, peerPort)) return false;
    std::memmove(m_buffer.data(), m_buffer.data() + total, m_nFill - total);
    m_nFill -= total;
  }
}

bool CNetClientSocket::Deliver(size_t total, const char* peerAddress, UINT peerPort) {
  const BYTE* pdu = m_buffer.data();
  const size_t formSize = total - NMSG_HEAD_SIZE - 4;
  CVxkDataGroup group;
  CArchive ar(pdu + NMSG_HEAD_SIZE, formSize);
  group.Serialize(ar);
  if (ar.IsFailed() || ar.Remaining() != 0) return false;  // the items do not fill the data

  NMSG_WATCH(200, "VxMsgEng从[%s:%d]得到一个大小为[%d]的数据包:\n", peerAddress, static_cast<int>(peerPort),
             static_cast<int>(total));
  WatchDump(pdu, total);
  m_since = m_pServer->Now();  // the handlers' time counts as OnDataReceived's
  tagVxk_SOCK peer{};
  std::snprintf(peer.szAddr, sizeof peer.szAddr, "%s", peerAddress ? peerAddress : "");
  peer.nPort = static_cast<int>(peerPort);
  if (m_hWnd && m_uMsg)
    SendMessage(m_hWnd, m_uMsg, reinterpret_cast<WPARAM>(&group), reinterpret_cast<LPARAM>(&peer));
  m_pVxkNetMsgEngine->OnReceive(&group, &peer);
  return true;
}

// The engine's worker: sends the queued messages one at a time, and owns the
// listening socket with its connections.
class CVxkMsgThread : public CVxThread {
 public:
  explicit CVxkMsgThread(CVxNMsg* engine)
      : m_server(engine), m_sender(nullptr, nullptr, nullptr, 0) {}
  ~CVxkMsgThread() override {
    Stop();
    m_server.Shutdown();
    m_sender.Close();
  }

  int Init(const char* address, int port, HWND window, UINT message);
  int Queue(const CVxkDataGroup& group, const char* address, const tagVxk_PDU_HEAD* head);
  void SetLimit(int connections) { m_server.SetLimit(connections); }
  void SetIdleTimeout(DWORD ms) { m_server.SetIdleTimeout(ms); }
  void SetClock(std::function<Clock::time_point()> clock) { m_server.SetClock(std::move(clock)); }
  void DropStalled() { m_server.DropStalled(); }

  void SetPaused(bool paused);
  unsigned long long Received() const { return m_server.Received(); }
  int Connections() { return m_server.Connections(); }
  unsigned long PileWaits() const { return m_server.PileWaits(); }

 protected:
  int Run() override;

 private:
  struct Entry {
    CVxkDataGroup group;
    std::string address;
    tagVxk_PDU_HEAD head{};  // all zero when none was given
  };
  void Stop();
  void Send(Entry& entry);

  std::mutex m_initLock;  // one InitEngine at a time
  std::mutex m_lock;      // guards the queue and the flags
  std::condition_variable m_changed;
  std::deque<Entry> m_NetDataArray;
  CNetServerSocket m_server;
  CNetClientSocket m_sender;
  int m_nPort = 0;
  bool m_bInit = false;
  bool m_bStop = false;
  bool m_bPaused = false;
  bool m_bParked = false;
};

int CVxkMsgThread::Init(const char* address, int port, HWND window, UINT message) {
  std::lock_guard<std::mutex> once(m_initLock);
  auto failed = [&] {
    NMSG_WATCH(400, "初始化网络引擎失败,port=[%d], hWnd=[%ld], uMsg=[%u]\n", port, reinterpret_cast<long>(window),
               message);
    NMSG_REPORT("NULL");
    return 0;
  };
  {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_bInit) return failed();
  }
  m_server.SetTarget(window, message);
  // On Linux this option only lets a restarted engine take its port back from
  // connections that are still closing; no second listener can share the port.
  if (!m_server.CreateSocket(static_cast<UINT>(port), VXSOCK_TCP, VXSOCK_REUSEADDR, address)) return failed();
  m_nPort = port;
  if (!CreateThread(0)) {
    m_server.Close();
    return failed();
  }
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_bInit = true;
  }
  NMSG_WATCH(200, "初始化网络引擎成功,port=[%d], hWnd=[%ld], uMsg=[%u]\n", port, reinterpret_cast<long>(window),
             message);
  return 1;
}

int CVxkMsgThread::Queue(const CVxkDataGroup& group, const char* address, const tagVxk_PDU_HEAD* head) {
  {
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_bInit) {
      NMSG_REPORT("m_bInit");
      return 0;
    }
    if (!address) {
      NMSG_REPORT("pDataGroup && lpszAddr");
      return 0;
    }
    // A cut name would reach a different computer.
    if (std::strlen(address) > size_t(NMSG_MAX_ADDRESS)) {
      NMSG_REPORT("strlen(lpszAddr) <= 29");
      return 0;
    }
    if (m_NetDataArray.size() >= size_t(NMSG_MAX_QUEUE)) {
      NMSG_REPORT("(m_NetDataArray.GetSize() < MAX_SIZE)");
      return 0;
    }
    Entry e{group, address, {}};
    if (head) e.head = *head;
    m_NetDataArray.push_back(std::move(e));
  }
  m_changed.notify_all();
  NMSG_WATCH(200, "网络引擎发送数据成功\n");
  std::string text(size_t(VXDATA_TEXT_BUFFER), '\0');
  int n = group.Format(text.data(), static_cast<int>(text.size()));
  if (n > 0) {
    text.resize(size_t(n));
    NMSG_WATCH(100, "%s", text.c_str());
  }
  return 1;
}

int CVxkMsgThread::Run() {
  m_server.DropStalled();
  Entry entry;
  {
    std::unique_lock<std::mutex> g(m_lock);
    m_changed.wait_for(g, std::chrono::seconds(1),
                       [this] { return m_bStop || m_bPaused || !m_NetDataArray.empty(); });
    if (m_bPaused && !m_bStop) {
      m_bParked = true;
      m_changed.notify_all();
      m_changed.wait(g, [this] { return m_bStop || !m_bPaused; });
      m_bParked = false;
    }
    if (m_bStop) return 0;
    if (m_NetDataArray.empty()) return 1;
    entry = m_NetDataArray.front();  // stays queued, and counted, while it is sent
  }
  Send(entry);
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_NetDataArray.pop_front();  // sent or not: a failed message is dropped
  }
  return 1;
}

void CVxkMsgThread::Send(Entry& entry) {
  CArchive ar;
  entry.group.Serialize(ar);
  const std::vector<BYTE> form = ar.Detach();
  if (form.size() > size_t(NMSG_MAX_GROUP)) {
    NMSG_REPORT("nArchiveSize <= 65517");
    return;
  }
  if (!m_sender.ConnectTo(entry.address.c_str(), static_cast<UINT>(m_nPort), VXSOCK_TCP)) {
    NMSG_WATCH(400, "连接[%s:%d]失败\n", entry.address.c_str(), m_nPort);
    NMSG_REPORT("NULL");
    return;
  }
  const bool own = std::memcmp(entry.head.szMagic, kMagic, sizeof kMagic) == 0;
  std::vector<BYTE> pdu = BuildPdu(form, own ? &entry.head : nullptr);
  if (!m_sender.Send(pdu.data(), static_cast<DWORD>(pdu.size()), NMSG_SEND_TIMEOUT))
    NMSG_WATCH(400, "VxMsgEng: sending to [%s:%d] failed\n", entry.address.c_str(), m_nPort);
  WatchDump(pdu.data(), pdu.size());
  m_sender.Close();
}

void CVxkMsgThread::Stop() {
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_bStop = true;
  }
  m_changed.notify_all();
  ShutdownThread();
}

void CVxkMsgThread::SetPaused(bool paused) {
  std::unique_lock<std::mutex> g(m_lock);
  m_bPaused = paused;
  m_changed.notify_all();
  if (paused && m_bInit) m_changed.wait(g, [this] { return m_bParked || m_bStop; });
}

// ---- CVxNMsg ------------------------------------------------------------------------

CVxNMsg::CVxNMsg() : m_pThread(new CVxkMsgThread(this)) { NMSG_WATCH(200, "构造CVxNMsg完成\n"); }

CVxNMsg::~CVxNMsg() {
  delete m_pThread;
  NMSG_WATCH(200, "析构CVxNMsg完成\n");
}

void CVxNMsg::OnReceive(CVxkDataGroup*, tagVxk_SOCK*) {}

int CVxNMsg::InitEngine(int port, HWND window, UINT message) { return InitEngine(kLoopback, port, window, message); }

int CVxNMsg::InitEngine(const char* address, int port, HWND window, UINT message) {
  if (port <= 0) {
    NMSG_REPORT("(nPort > 0) && (pEngine != NULL)");
    return 0;
  }
  if (!address || !*address) {
    NMSG_REPORT("lpszAddr");
    return 0;
  }
  return m_pThread->Init(address, port, window, message);
}

int CVxNMsg::SendMsg(CVxkDataGroup group, const char* address, tagVxk_PDU_HEAD* head) {
  return m_pThread->Queue(group, address, head);
}

void CVxNMsg::SetMaxConnections(int connections) { m_pThread->SetLimit(connections); }

void CVxNMsg::SetIdleTimeout(DWORD ms) { m_pThread->SetIdleTimeout(ms); }

void NMsgTestAccess::SetPaused(CVxNMsg& engine, bool paused) { engine.m_pThread->SetPaused(paused); }
unsigned long long NMsgTestAccess::ReceivedBytes(CVxNMsg& engine) { return engine.m_pThread->Received(); }
int NMsgTestAccess::Connections(CVxNMsg& engine) { return engine.m_pThread->Connections(); }
unsigned long NMsgTestAccess::PileWaits(CVxNMsg& engine) { return engine.m_pThread->PileWaits(); }
void NMsgTestAccess::SetClock(CVxNMsg& engine, std::function<std::chrono::steady_clock::time_point()> clock) {
  engine.m_pThread->SetClock(std::move(clock));
}
void NMsgTestAccess::DropStalled(CVxNMsg& engine) { engine.m_pThread->DropStalled(); }
