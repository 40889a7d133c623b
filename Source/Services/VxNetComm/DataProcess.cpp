#include "DataProcess.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "VxAPI.h"
#include "VxSettings/RegSetting.h"
#include "VxSettings/WriteTrace.h"

namespace netcomm {
namespace {

constexpr const char* kModule = "VxNetComm.dll";
constexpr auto kStatisticsEvery = std::chrono::seconds(10);

#define NETCOMM_WATCH(level, ...) (InitWatch(kModule, (level)), Watch(__VA_ARGS__))

uint32_t ParseAddress(const std::string& ip) {
  in_addr a{};
  return !ip.empty() && inet_pton(AF_INET, ip.c_str(), &a) == 1 ? a.s_addr : 0;
}

bool ValidPort(int port) { return port > 0 && port <= 65535; }

uint64_t Endpoint(uint32_t address, UINT port) { return uint64_t(address) << 16 | (port & 0xFFFF); }

UINT SystemID(int device, UINT code) { return VxMakeDataID(UINT(device), DATA_KIND_SYSTEM, code); }

CVxkDataGroup LinkGroup(int device, int state) {
  CVxkDataGroup g;
  g.Add(state, SystemID(device, MSGID_LINK_STATE));
  return g;
}

}  // namespace

void CNetCommEngine::OnReceive(CVxkDataGroup* group, UINT) {
  if (group) m_pOwner->OnChannel(*group);
}

CDataProcess::CDataProcess(const NetCommTiming& timing)
    : m_Timing(timing), m_nCutTime(CRegSetting().GetCutTime()), m_Engine(this) {
  for (auto& m : m_nMissed) m = -1;
  for (auto& o : m_nOrder) o = 0;
  for (auto& a : m_nSlotEndpoint) a = 0;
  m_StartTime = m_LastLine = std::chrono::steady_clock::now();
}

CDataProcess::~CDataProcess() {
  SetSendSwitch(0);
  SetReceiveSwitch(0);
  // No handler may run once the members below start to go.
  StopDispatch();
  Close();
}

int CDataProcess::InitEngine(const std::string& channel, int size) {
  return m_Engine.InitEngine(channel.c_str(), {}, nullptr, 0, size, LMSG_MIN_DATA_SIZE);
}

int CDataProcess::OpenSocket(UINT port, std::string* why) {
  errno = 0;
  if (CreateSocket(port, VXSOCK_UDP, VXSOCK_BROADCAST)) return 1;
  const int err = errno;
  if (why)
    *why = "cannot bind UDP 0.0.0.0:" + std::to_string(port) + ": " + (err ? std::strerror(err) : "unknown reason");
  return 0;
}

void CDataProcess::SetSendSwitch(int on) {
  std::lock_guard<std::mutex> g(m_SwitchLock);
  m_nSend = on;
}

bool CDataProcess::SetReceiveSwitch(int on) {
  std::lock_guard<std::mutex> g(m_SwitchLock);
  const bool turnedOn = on && !m_nReceive;
  m_nReceive = on;
  return turnedOn;
}

std::vector<tagAmbrelInfo> CDataProcess::Table() {
  std::lock_guard<std::mutex> g(m_TableLock);
  return m_Table;
}

// ---- Queries ------------------------------------------------------------------------

void CDataProcess::BeginClose() {
  {
    std::lock_guard<std::mutex> g(m_CloseLock);
    m_bClosing = true;
  }
  m_Closed.notify_all();
}

CPacer CDataProcess::RoundPacer() {
  CPacer::Hooks hooks = m_Timing.pacing;
  if (!hooks.sleepUntil)
    hooks.sleepUntil = [this](CPacer::Clock::time_point due) {
      std::unique_lock<std::mutex> l(m_CloseLock);
      m_Closed.wait_until(l, due, [this] { return m_bClosing.load(); });
    };
  return CPacer(std::chrono::milliseconds(m_Timing.pacingMs), std::move(hooks));
}

void CDataProcess::SendDataQueryLocked(const tagAmbrelInfo& e) {
  if (e.ab_ip.empty()) return;
  const int order = NextOrder();
  m_nOrder[Slot(e.ab_id)] = order;
  BYTE buf[NETCOMM_SEND_BUFFER];
  size_t n = BuildDataQuery(buf, sizeof buf, e, WORD(order));
  if (!n || !ValidPort(e.ab_port) || !SendTo(buf, DWORD(n), e.ab_ip.c_str(), UINT(e.ab_port), VXSOCK_INFINITE))
    ReportOffline(e.ab_id);
}

void CDataProcess::SendRatingQueryLocked(const tagAmbrelInfo& e) {
  if (e.ab_ip.empty()) return;
  BYTE buf[NETCOMM_SEND_BUFFER];
  size_t n = BuildRatingQuery(buf, sizeof buf, e, WORD(m_nOrder[Slot(e.ab_id)].load()));
  if (n && ValidPort(e.ab_port)) SendTo(buf, DWORD(n), e.ab_ip.c_str(), UINT(e.ab_port), VXSOCK_INFINITE);
}

void CDataProcess::QueryAll() {
  size_t count;
  // One run over both loops: query k of the round is due k steps after its start.
  CPacer pacer = RoundPacer();
  {
    std::lock_guard<std::mutex> g(m_TableLock);
    for (const tagAmbrelInfo& e : m_Table) {
      if (m_bClosing) return;
      SendDataQueryLocked(e);
      pacer.Next();
    }
    count = m_Table.size();
  }
  WriteTrace(4, "Socket Buff size:%d nAmbrelCount:%d", GetBuffDataSize(), int(count));
  std::lock_guard<std::mutex> g(m_TableLock);
  for (const tagAmbrelInfo& e : m_Table) {
    if (m_bClosing) return;
    SendRatingQueryLocked(e);
    pacer.Next();
  }
  ++m_nRounds;
}

void CDataProcess::PollCycle() {
  QueryAll();
  if (m_bClosing) return;
  for (int slot = 0; slot < NETCOMM_SLOTS; ++slot) {
    int was = m_nMissed[Slot(slot)].load();
    if (was == -1) continue;
    int now = was + 1;
    const bool offline = now >= m_nCutTime;
    if (offline) now = 10;
    // A reply or a removal in between wins; it costs at most this cycle's count.
    if (!m_nMissed[Slot(slot)].compare_exchange_strong(was, now)) continue;
    if (offline) ReportOffline(slot);
  }
  ++m_nCycles;
}

void CPollThread::RequestRound() {
  {
    std::lock_guard<std::mutex> g(m_Lock);
    m_bRound = true;
  }
  m_Wake.notify_one();
}

void CPollThread::Stop() {
  {
    std::lock_guard<std::mutex> g(m_Lock);
    m_bStop = true;
  }
  m_Wake.notify_one();
}

int CPollThread::Run() {
  m_pProcess->PollCycle();
  const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_nPeriodMs);
  std::unique_lock<std::mutex> l(m_Lock);
  for (;;) {
    if (!m_Wake.wait_until(l, due, [&] { return m_bStop || m_bRound; })) break;
    if (m_bStop) return 0;
    m_bRound = false;
    l.unlock();
    m_pProcess->QueryAll();
    l.lock();
  }
  l.unlock();
  return Sleep(0);  // 0 on a stop request of the base: the thread ends
}

// ---- The service channel --------------------------------------------------------------

int CDataProcess::SendGroup(const CVxkDataGroup& group) {
  const int values = group.GetSize();
  auto t0 = std::chrono::steady_clock::now();
  int r = m_Engine.Send(group, 0);
  auto spent = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
  m_nValuesSent += values;
  m_nSendMicros += long(spent.count());
  return r;
}

void CDataProcess::ReportOffline(int slot) {
  if (m_nMissed[Slot(slot)].load() != -1) SendGroup(LinkGroup(slot, 1));
}

void CDataProcess::OnChannel(const CVxkDataGroup& group) {
  {
    std::lock_guard<std::mutex> g(m_SwitchLock);
    if (!m_nSend) return;
  }
  for (int i = 0; i < group.GetSize(); ++i) {
    const UINT id = group.GetID(i);
    const UINT device = VxDataDevice(id);
    if (VxDataKind(id) == DATA_KIND_COMMAND) {
      SendControl(group);
      return;
    }
    if (VxDataKind(id) != DATA_KIND_SYSTEM) continue;
    switch (VxDataCode(id)) {
      case MSGID_DEV_ADD:
      case MSGID_DEV_MODIFY:
        if (IsDeviceNumber(device)) {
          std::string pwdError;
          const tagAmbrelInfo record = ReadDeviceRecord(group, device, &pwdError);
          if (!pwdError.empty())
            NETCOMM_WATCH(400, "Device %u: verify code not readable, the adapter is queried without it: %s\n", device,
                          pwdError.c_str());
          AddDevice(record, VxDataCode(id));
        }
        break;
      case MSGID_DEV_DELETE:
        if (IsDeviceNumber(device)) RemoveDevice(int(device));
        break;
      case MSGID_NET_PORT:
        ChangePort(group.GetAt(i).Get_UINT());
        break;
      default:
        break;
    }
  }
}

void CDataProcess::SetSlotEndpoint(int slot, const std::string& ip, int port) {
  const uint32_t a = ParseAddress(ip);
  m_nSlotEndpoint[Slot(slot)] = a && ValidPort(port) ? Endpoint(a, UINT(port)) : 0;
}

bool CDataProcess::FromSlotEndpoint(int slot, const char* peerAddress, UINT peerPort) const {
  const uint64_t held = m_nSlotEndpoint[Slot(slot)].load();
  return held != 0 && peerAddress && held == Endpoint(ParseAddress(peerAddress), peerPort);
}

void CDataProcess::NoteStrayReply(const char* peerAddress, int device) {
  const auto now = m_Timing.clock ? m_Timing.clock() : std::chrono::steady_clock::now();
  std::optional<long> due;
  {
    std::lock_guard<std::mutex> g(m_StrayLock);
    due = m_Stray.Note(ParseAddress(peerAddress ? peerAddress : ""), now);
  }
  if (due)
    NETCOMM_WATCH(300, "Adapter link: %ld replies outside the order window from %s (the latest for device %d)\n", *due,
                  peerAddress ? peerAddress : "", device);
}

long CDataProcess::StrayReplies() {
  std::lock_guard<std::mutex> g(m_StrayLock);
  return m_Stray.Total();
}

void CDataProcess::AddDevice(const tagAmbrelInfo& record, UINT code) {
  const int device = record.ab_id;
  std::lock_guard<std::mutex> g(m_TableLock);
  if (code == MSGID_DEV_ADD) {
    m_nMissed[Slot(device)] = 0;
  } else {
    m_nOrder[Slot(device)] = NextOrder();
    // A device first seen as changed is as present as one added.
    int absent = -1;
    m_nMissed[Slot(device)].compare_exchange_strong(absent, 0);
  }
  auto it = std::find_if(m_Table.begin(), m_Table.end(), [&](const tagAmbrelInfo& e) { return e.ab_id == device; });
  if (it != m_Table.end())
    *it = record;
  else
    it = m_Table.insert(m_Table.end(), record);
  SetSlotEndpoint(device, record.ab_ip, record.ab_port);
  SendDataQueryLocked(*it);
  SendRatingQueryLocked(*it);
}

void CDataProcess::RemoveDevice(int device) {
  std::lock_guard<std::mutex> g(m_TableLock);
  m_nMissed[Slot(device)] = -1;
  SetSlotEndpoint(device, "", 0);
  std::erase_if(m_Table, [&](const tagAmbrelInfo& e) { return e.ab_id == device; });
}

void CDataProcess::SendControl(const CVxkDataGroup& group) {
  const int device = int(VxDataDevice(group.GetID(0)));
  std::lock_guard<std::mutex> g(m_TableLock);
  auto it = std::find_if(m_Table.begin(), m_Table.end(), [&](const tagAmbrelInfo& e) { return e.ab_id == device; });
  if (it == m_Table.end()) return;
  BYTE buf[NETCOMM_SEND_BUFFER];
  std::string why;
  size_t n = BuildControlCommand(buf, sizeof buf, *it, group, why);
  if (!n) {
    NETCOMM_WATCH(300, "Control command for device %d not sent: %s\n", device, why.c_str());
    return;
  }
  WriteTrace(4, "SendCtrlolCommand  SendLen=%d,hAmbrel.ab_ip=%s,hAmbrel.ab_port=%d", int(n), it->ab_ip.c_str(),
             it->ab_port);
  if (ValidPort(it->ab_port)) SendTo(buf, DWORD(n), it->ab_ip.c_str(), UINT(it->ab_port), VXSOCK_INFINITE);
}

void CDataProcess::ChangePort(UINT port) {
  Close();
  if (m_Timing.rebindWaitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_Timing.rebindWaitMs));
  std::string why;
  if (!OpenSocket(port, &why)) NETCOMM_WATCH(400, "Adapter link: %s\n", why.c_str());
  SetSendSwitch(1);
  QueryAll();
}

// ---- Datagrams from the adapters -------------------------------------------------------

void CDataProcess::NoteTraffic(DWORD bytes) {
  const auto now = std::chrono::steady_clock::now();
  if (now - m_LastLine >= kStatisticsEvery) {
    auto seconds = [](auto d) { return std::max(1e-3, std::chrono::duration<double>(d).count()); };
    const double all = seconds(now - m_StartTime), recent = seconds(now - m_LastLine);
    const long values = m_nValuesSent.load();
    const long bytesRecent = m_nBytes - m_nBytesAtLine, valuesRecent = values - m_nValuesAtLine;
    const double tick = values > 0 ? double(m_nSendMicros.load()) / 1000.0 / (double(values) / 1024.0) : 0.0;
    WriteTrace(1, "TFlux:%08ld V:%05d L:%06ld V:%05d DFlux:%06ld V:%04d L:%05ld V:%04d STick:%7.3f  \r\n", m_nBytes,
               int(double(m_nBytes) / all), bytesRecent, int(double(bytesRecent) / recent), values,
               int(double(values) / all), valuesRecent, int(double(valuesRecent) / recent), tick);
    m_LastLine = now;
    m_nBytesAtLine = m_nBytes;
    m_nValuesAtLine = values;
  }
  m_nBytes += long(bytes);
}

void CDataProcess::OnDataReceived(BYTE* const data, DWORD length, const char* peerAddress, UINT peerPort) {
  Decode(data, length, peerAddress, peerPort);
  ++m_nHandled;
}

void CDataProcess::Decode(BYTE* const data, DWORD length, const char* peerAddress, UINT peerPort) {
  {
    std::lock_guard<std::mutex> g(m_SwitchLock);
    if (!m_nReceive) {
      WriteTrace(4, "OnDataReceived　没有初始化而返回");
      return;
    }
  }
  CVxPduReader pdu(data, length);
  if (!pdu.HasMark(NET_HEAD_MARK)) {
    WriteTrace(4, "数据库同步头不正确!\n\r");
    return;
  }
  NoteTraffic(length);
  if (!pdu.HeadValid()) return;
  const NET_COMM_PDU_HEAD& head = pdu.Head();
  const int device = pdu.SignedSrcAddr();
  if (device <= 0) {
    OnAnnouncement(pdu, peerAddress);
    return;
  }
  if (!IsDeviceNumber(device)) return;
  if (!IsDecodedCommand(head.CommandId)) {
    WriteTrace(2, "Device %d: reply command %u not taken\r\n", device, UINT(head.CommandId));
    return;
  }
  const int stored = m_nOrder[Slot(device)].load();
  const bool inWindow = OrderInWindow(stored, head.Order);
  // Counted by address whatever the port: a sweep of order numbers is a forger's.
  if (!inWindow) NoteStrayReply(peerAddress, device);
  // Only the adapter, from its address and port, speaks for its device.
  if (!FromSlotEndpoint(device, peerAddress, peerPort)) {
    WriteTrace(2, "Device %d: reply from %s:%u, not from the adapter's address and port\r\n", device,
               peerAddress ? peerAddress : "", peerPort);
    return;
  }
  if (!inWindow) {
    WriteTrace(2, "设备%d接收到的数据包不正确--[%u-%X]-[%u-%X]!\r\n", device, UINT(WORD(stored)), UINT(WORD(stored)),
               UINT(head.Order), UINT(head.Order));
    return;
  }
  // A device removed meanwhile stays absent.
  int missed = m_nMissed[Slot(device)].load();
  while (missed != -1 && !m_nMissed[Slot(device)].compare_exchange_weak(missed, 0)) {
  }
  const WORD cmd = head.CommandId;
  int& lastSize = m_nReplySize[cmd == NET_CMD_RATING_REPLY ? 0 : cmd == NET_CMD_DATA_REPLY ? 1 : 2];
  m_ReplyGroup.RemoveAll();
  m_ReplyGroup.Reserve(lastSize);
  m_ReplyGroup.Add(0, SystemID(device, MSGID_LINK_STATE));
  WriteTrace(2, "Ambrel Connect. Deviceid = %d,nOrder = %d,m_AmbrelOrder = %d  \r\n", device, int(head.Order),
             stored);
  DecodeReplyItems(pdu, UINT(device), m_ReplyGroup);
  const int values = m_ReplyGroup.GetSize();
  lastSize = values;
  // Sent from the scratch group, which keeps its storage for the next reply.
  int r = SendGroup(m_ReplyGroup);
  WriteTrace(1, "Send Data To VxMsgeng DataGroup size:%d Result:%d \r\n", values, r);
}

void CDataProcess::OnAnnouncement(const CVxPduReader& pdu, const char* peerAddress) {
  std::string mac;
  if (!peerAddress || !FindAnnouncedMac(pdu, mac)) return;
  const std::string ip = peerAddress;
  std::vector<CVxkDataGroup> out;  // sent once the table is free again
  {
    std::lock_guard<std::mutex> g(m_TableLock);
    const std::vector<AnnounceAction> steps = ReconcileAnnouncement(m_Table, mac, ip);
    auto entry = [&](int device) {
      return std::find_if(m_Table.begin(), m_Table.end(), [&](const tagAmbrelInfo& e) { return e.ab_id == device; });
    };
    for (const AnnounceAction& s : steps) {
      const auto it = entry(s.device);
      switch (s.step) {
        case AnnounceStep::LoseAddress: {
          NETCOMM_WATCH(300, "Device %d (MAC %s) loses address %s to the adapter with MAC %s\n", s.device,
                        s.mac.c_str(), s.oldIp.c_str(), mac.c_str());
          SetSlotEndpoint(s.device, "", 0);
          out.push_back(AnnouncementGroup(s.device, s.mac, "", 0));
          if (m_nMissed[Slot(s.device)].load() != -1) out.push_back(LinkGroup(s.device, 1));
          // Late replies to its old order number are no longer taken.
          m_nOrder[Slot(s.device)] = NextOrder();
          break;
        }
        case AnnounceStep::TakeAddress:
          NETCOMM_WATCH(300, "Device %d (MAC %s) moves from address '%s' to %s\n", s.device, mac.c_str(),
                        s.oldIp.c_str(), ip.c_str());
          SetSlotEndpoint(s.device, ip, it->ab_port);
          out.push_back(AnnouncementGroup(s.device, mac, ip, 0));
          SendDataQueryLocked(*it);
          SendRatingQueryLocked(*it);
          break;
        case AnnounceStep::SameAddress:
          SendDataQueryLocked(*it);
          break;
        case AnnounceStep::LearnMac:
          out.push_back(AnnouncementGroup(s.device, mac, ip, 1));
          if (m_nMissed[Slot(s.device)].load() == 0) {
            SendDataQueryLocked(*it);
            SendRatingQueryLocked(*it);
          }
          break;
      }
    }
  }
  for (CVxkDataGroup& g : out) SendGroup(std::move(g));
}

}  // namespace netcomm
