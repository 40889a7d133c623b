#include "ClientLink.h"

#include <cstring>

#include "ClientConfig.h"
#include "StatusParser.h"
#include "VxAPI.h"
#include "VxCrisis/CrisisChannel.h"
#include "VxPacket.h"
#include "VxPlatform/Profile.h"

// ---------------------------------------------------------------------------------
// Crisis engine

CClientCrisisEngine::CClientCrisisEngine(std::string iniFile, HWND notify, CVxkDataGroup* copy)
    : m_strIni(std::move(iniFile)), m_hNotify(notify), m_pCopy(copy) {}

CClientCrisisEngine::~CClientCrisisEngine() { StopEngine(); }

int CClientCrisisEngine::Open() {
  int ok = InitEngine(CRISIS_CHANNEL_CLIENT, {}, nullptr, 0, CRISIS_CHANNEL_SLOTS, CRISIS_CHANNEL_SLOT_SIZE);
  if (ok && m_pCopy) {
    CVxkDataGroup current;
    GetData(current);
    AddToCopy(current);
  }
  return ok;
}

void CClientCrisisEngine::AddToCopy(const CVxkDataGroup& group) {
  if (!m_pCopy) return;
  std::lock_guard<std::mutex> g(m_Lock);
  m_pCopy->Add(group);
}

bool CClientCrisisEngine::CopyValues(const std::vector<UINT>& ids, std::vector<long>& out) {
  out.clear();
  if (!m_pCopy) return false;
  std::lock_guard<std::mutex> g(m_Lock);
  for (UINT id : ids) {
    int i = m_pCopy->GetIndex(id);
    if (i < 0) return false;
    out.push_back(m_pCopy->GetAt(i).Get_long());
  }
  return true;
}

void CClientCrisisEngine::OnReceive(CVxkDataGroup* group, UINT) {
  if (!group) return;
  AddToCopy(*group);
  const auto& ids = SettingsIds();
  int count = 0;
  for (int i = 0; i < group->GetSize(); ++i)
    for (UINT id : ids)
      if (group->GetID(i) == id) ++count;
  if (count != int(ids.size())) return;
  auto value = [&](UINT id) { return int(group->GetAt(group->GetIndex(id)).Get_long()); };
  CClientConfig c;
  c.managed = value(MSGID_CRISIS_MANAGED);
  c.isAcFailed = value(MSGID_CRISIS_IS_AC);
  c.isBatLow = value(MSGID_CRISIS_IS_BATLOW);
  c.isUpsTurnoff = value(MSGID_CRISIS_IS_UPSOFF);
  c.acDelay = value(MSGID_CRISIS_AC_DELAY);
  c.batDelay = value(MSGID_CRISIS_BATLOW_DELAY);
  c.upsOffDelay = value(MSGID_CRISIS_UPSOFF_DELAY);
  c.actType = value(MSGID_CRISIS_ACTTYPE);
  c.autoSave = value(MSGID_CRISIS_AUTOSAVE);
  std::string error;
  if (!SaveCrisisSection(m_strIni, c, &error)) {
    InitWatch(CLIENT_MODULE, WATCH_ERROR);
    Watch("%s cannot be written: %s", m_strIni.c_str(), error.c_str());
  }
  if (m_hNotify) PostMessage(m_hNotify, WM_CRISIS_SETTINGS_SAVED, 0, 0);
}

// ---------------------------------------------------------------------------------
// Configuration socket

CServSocket::CServSocket() = default;

CServSocket::~CServSocket() {
  StopDispatch();
  m_pEngine.reset();
}

void CServSocket::SetTarget(const std::string& serverIp, UINT serverPort) {
  std::lock_guard<std::mutex> g(m_Lock);
  m_strServerIp = serverIp;
  m_nServerPort = serverPort;
}

void CServSocket::SetManaged(bool managed) {
  std::lock_guard<std::mutex> g(m_Lock);
  m_bManaged = managed;
}

bool CServSocket::IsManaged() {
  std::lock_guard<std::mutex> g(m_Lock);
  return m_bManaged;
}

bool CServSocket::OpenEngine(const std::string& iniFile, HWND notify) {
  auto engine = std::make_unique<CClientCrisisEngine>(iniFile, notify, &m_Group);
  if (!engine->Open()) {
    InitWatch(CLIENT_MODULE, WATCH_INFO);
    Watch("初始化消息引擎失败！");
    return false;
  }
  m_pEngine = std::move(engine);
  return true;
}

bool CServSocket::SendReport() {
  static const std::vector<UINT> items = {MSGID_CRISIS_IS_AC,     MSGID_CRISIS_AC_DELAY,  MSGID_CRISIS_BATLOW_DELAY,
                                          MSGID_CRISIS_ACTTYPE,   MSGID_CRISIS_IS_BATLOW, MSGID_CRISIS_AUTOSAVE,
                                          MSGID_CRISIS_IS_UPSOFF, MSGID_CRISIS_UPSOFF_DELAY};
  std::vector<long> values;
  if (!m_pEngine || !m_pEngine->CopyValues(items, values)) {
    InitWatch(CLIENT_MODULE, WATCH_ERROR);
    Watch("没能够获取到配置信息，发送注册包失败！\r\n");
    return false;
  }
  ClientSettings v{};
  for (size_t i = 0; i < v.size(); ++i) v[i] = int32_t(values[i]);
  BYTE buffer[128];
  size_t n = BuildClientSettingsPdu(buffer, sizeof buffer, NET_CMD_QUERY_DATA, v);
  std::string ip;
  UINT port;
  {
    std::lock_guard<std::mutex> g(m_Lock);
    ip = m_strServerIp;
    port = m_nServerPort;
  }
  return n && SendTo(buffer, DWORD(n), ip.c_str(), port, VXSOCK_INFINITE) == 1;
}

void CServSocket::SendLeave() {
  BYTE buffer[64];
  size_t n = BuildClientExitPdu(buffer, sizeof buffer);
  std::string ip;
  UINT port;
  {
    std::lock_guard<std::mutex> g(m_Lock);
    ip = m_strServerIp;
    port = m_nServerPort;
  }
  if (n) SendTo(buffer, DWORD(n), ip.c_str(), port, VXSOCK_INFINITE);
}

void CServSocket::OnDataReceived(BYTE* const data, DWORD length, const char* peerAddress, UINT) {
  {
    std::lock_guard<std::mutex> g(m_Lock);
    // Only the managing server may change the settings.
    if (!m_bManaged || !peerAddress || m_strServerIp != peerAddress) return;
  }
  if (!m_pEngine) return;
  // Read by position, as the monitor's library writes it: mark, command, eight values.
  ClientSettings v;
  if (!ReadClientSettings(data, length, v)) return;  // wrong mark, or shorter than the head and eight items
  if (WORD(data[NET_OFS_COMMAND] | (data[NET_OFS_COMMAND + 1] << 8)) != NET_CMD_CONTROL) return;
  CVxkDataGroup group;
  group.Add(int(1), MSGID_CRISIS_MANAGED);
  const std::pair<UINT, int> items[] = {
      {MSGID_CRISIS_IS_AC, 0},        {MSGID_CRISIS_IS_BATLOW, 4},    {MSGID_CRISIS_IS_UPSOFF, 6},
      {MSGID_CRISIS_AC_DELAY, 1},     {MSGID_CRISIS_BATLOW_DELAY, 2}, {MSGID_CRISIS_UPSOFF_DELAY, 7},
      {MSGID_CRISIS_ACTTYPE, 3},      {MSGID_CRISIS_AUTOSAVE, 5}};
  for (const auto& [id, index] : items) group.Add(long(v[size_t(index)]), id);
  m_pEngine->AddToCopy(group);
  m_pEngine->SendMsg(group, 0);
}

// ---------------------------------------------------------------------------------
// Adapter socket

size_t BuildAdapterQuery(BYTE* buffer, size_t capacity, const std::string& code) {
  CVxPduWriter w(buffer, capacity);
  if (!w.BuildHead(PDU_CLIENT_ADAPTER_QUERY, 0xFFFF, NET_CMD_QUERY_DATA, 0, code, 0)) return 0;
  if (!AppendDataQueryItems(w, 255, 0, 0, -1)) return 0;
  return w.Finish();
}

CUpsSocket::CUpsSocket(HWND notify)
    : m_pAdapters(std::make_shared<const std::vector<std::string>>()), m_hNotify(notify) {}

CUpsSocket::~CUpsSocket() { StopDispatch(); }

void CUpsSocket::SetTargets(std::vector<std::string> adapters, UINT port, std::string code) {
  auto list = std::make_shared<const std::vector<std::string>>(std::move(adapters));
  std::lock_guard<std::mutex> g(m_Lock);
  m_pAdapters = std::move(list);
  m_nPort = port;
  m_strCode = std::move(code);
}

void CUpsSocket::SendQueries() {
  std::shared_ptr<const std::vector<std::string>> list;
  std::string code;
  UINT port;
  {
    std::lock_guard<std::mutex> g(m_Lock);
    list = m_pAdapters;
    code = m_strCode;
    port = m_nPort;
  }
  BYTE buffer[128];
  size_t n = BuildAdapterQuery(buffer, sizeof buffer, code);
  std::fill(code.begin(), code.end(), '\0');
  if (!n) return;
  for (const auto& ip : *list) SendTo(buffer, DWORD(n), ip.c_str(), port, VXSOCK_INFINITE);
}

void CUpsSocket::OnDataReceived(BYTE* const data, DWORD length, const char* peerAddress, UINT peerPort) {
  std::shared_ptr<const std::vector<std::string>> list;
  UINT port;
  {
    std::lock_guard<std::mutex> g(m_Lock);
    list = m_pAdapters;
    port = m_nPort;
  }
  if (peerPort != port || !peerAddress) return;
  size_t index = 0;
  while (index < list->size() && (*list)[index] != peerAddress) ++index;
  if (index == list->size()) return;
  BYTE flags = 0;
  if (ParseUpsStatus(data, length, flags) == 1 && m_hNotify)
    PostMessage(m_hNotify, WM_UPS_POWER_EVENT, (WPARAM(index) << 16) | flags, 0);
}

CClientCrisis::~CClientCrisis() = default;
