#include "VxClientManage.h"

#include <arpa/inet.h>

#include <thread>

#include "VxAPI.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxSocket.h"

namespace {
const char* const kModule = "VxClientManage.dll";
constexpr UINT_PTR kAgeTimer = 1;
constexpr auto kFullWatchSpacing = std::chrono::minutes(1);

// inet_addr of a dotted text; the table's key.
DWORD AddressKey(const char* text) { return text ? DWORD(inet_addr(text)) : DWORD(INADDR_NONE); }
}  // namespace

// The server socket hands every datagram with its sender's address to the window.
class CClientStatus::CStatusSocket : public CVxSocket {
 public:
  explicit CStatusSocket(CClientStatus& owner) : m_Owner(owner) {}
  ~CStatusSocket() override { StopDispatch(); }
  void OnDataReceived(BYTE* const data, DWORD length, const char* peerAddress, UINT) override {
    m_Owner.OnDatagram(data, length, peerAddress);
  }

 private:
  CClientStatus& m_Owner;
};

CClientStatus::CClientStatus()
    : m_pSocket(std::make_unique<CStatusSocket>(*this)), m_Clock([] { return std::chrono::steady_clock::now(); }) {}

CClientStatus::~CClientStatus() {
  m_pSocket.reset();
  DestroyStatusWindow();
}

bool CClientStatus::CreateWindow() {
  m_hWnd = vxp::CreateMessageWindow("CClientStatus", "VxClientManage", [this](HWND h, UINT msg, WPARAM w, LPARAM l) {
    // Every timer tick ages the table, whatever its id.
    if (msg == WM_TIMER) {
      OnAgeTick();
      return LRESULT(0);
    }
    return DefWindowProc(h, msg, w, l);
  });
  if (!m_hWnd) return false;
  SetTimer(m_hWnd, kAgeTimer, AGE_TIMER_MS);
  return true;
}

void CClientStatus::DestroyStatusWindow() {
  if (m_hWnd) {
    KillTimer(m_hWnd, kAgeTimer);
    DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
  }
}

int CClientStatus::Bind(UINT port) { return m_pSocket->CreateSocket(port, VXSOCK_UDP, 0); }

void CClientStatus::CloseSocket() { m_pSocket->Close(); }

int CClientStatus::Rebind(UINT port) {
  m_pSocket->Close();
  std::this_thread::sleep_for(m_RebindPause);
  return Bind(port);
}

void CClientStatus::OnDatagram(const BYTE* data, size_t len, const char* peerAddress) {
  CVxPduReader pdu(data, len);
  if (!pdu.HasMark(NET_HEAD_MARK) || len < NET_OFS_COMMAND + 2) return;
  WORD command = WORD(data[NET_OFS_COMMAND] | (data[NET_OFS_COMMAND + 1] << 8));
  DWORD key = AddressKey(peerAddress);
  if (command == NET_CMD_QUERY_DATA) {
    ClientSettings values;
    if (!ReadClientSettings(data, len, values)) return;  // shorter than the head and eight items
    Record rec{key, peerAddress, FromClientSettings(values, peerAddress), CLIENT_LIFE};
    bool watchFull = false;
    {
      std::lock_guard<std::mutex> g(m_Lock);
      auto it = m_Table.find(key);
      if (it != m_Table.end()) {
        it->second = std::move(rec);
      } else if (m_Table.size() < MAX_CLIENTS) {
        m_Table.emplace(key, std::move(rec));
      } else {
        auto now = m_Clock();
        if (!m_bFullWatched || now - m_LastFullWatch >= kFullWatchSpacing) {
          m_bFullWatched = true;
          m_LastFullWatch = now;
          watchFull = true;
        }
      }
    }
    if (watchFull) {
      InitWatch(kModule, WATCH_WARNING);
      Watch("client table full (%zu clients): report from %s dropped", MAX_CLIENTS, peerAddress);
    }
  } else if (command == NET_CMD_CLIENT_EXIT) {
    std::lock_guard<std::mutex> g(m_Lock);
    m_Table.erase(key);
  }
}

void CClientStatus::OnAgeTick() {
  std::lock_guard<std::mutex> g(m_Lock);
  for (auto it = m_Table.begin(); it != m_Table.end();) {
    if (it->second.life <= 0 || --it->second.life == 0)
      it = m_Table.erase(it);
    else
      ++it;
  }
}

void CClientStatus::AppendClients(std::vector<tagCLIENTCFG>& out) {
  std::lock_guard<std::mutex> g(m_Lock);
  out.reserve(out.size() + m_Table.size());
  for (const auto& [key, rec] : m_Table) out.push_back(rec.cfg);
}

void CClientStatus::SendConfigure(const std::string& ip, const ClientSettings& values) {
  BYTE buffer[128];
  size_t n = BuildClientSettingsPdu(buffer, sizeof buffer, NET_CMD_CONTROL, values);
  if (n) m_pSocket->SendTo(buffer, DWORD(n), ip.c_str(), UINT(m_nClientPort), VXSOCK_INFINITE);
}

void CClientStatus::SendConfigureToAll(const ClientSettings& values) {
  std::lock_guard<std::mutex> g(m_Lock);
  for (const auto& [key, rec] : m_Table) SendConfigure(rec.text, values);
}

// ---------------------------------------------------------------------------------

CVxClientManage::CVxClientManage() = default;

CVxClientManage::~CVxClientManage() {
  if (m_pStatus) {
    m_pStatus->CloseSocket();
    delete m_pStatus;
    m_pStatus = nullptr;
  }
}

int CVxClientManage::Initialize() {
  if (m_pStatus) return 0;  // made once; a second call would leak the first window
  m_pStatus = new (std::nothrow) CClientStatus;
  if (!m_pStatus) {
    InitWatch(kModule, WATCH_INFO);
    Watch("new CClientStatus failed");
    return 0;
  }
  if (!m_pStatus->CreateWindow()) return 0;
  std::string ini = vxp::ResolveInProgramFolder("WattloreSE.ini");
  int servePort = vxp::ini::ReadInt(ini, "BASE", "Serve_Port", 7002);
  m_pStatus->SetClientPort(vxp::ini::ReadInt(ini, "BASE", "Client_Port", 7003));
  return m_pStatus->Bind(UINT(servePort));
}

int CVxClientManage::CfgClient(tagCLIENTCFG* pCfg) {
  if (!m_pStatus || !pCfg) return 0;
  m_pStatus->SendConfigure(pCfg->strIP, ToClientSettings(*pCfg));
  return 1;
}

int CVxClientManage::CfgAllClient(BYTE bIsAcFailed, BYTE bIsBatLow, BYTE bIsUpsTurnoff, UINT nACDelayTime,
                                  UINT nBatDelayTime, UINT nUpsOffDelayTime, BYTE byActType, BYTE bAutoSave) {
  if (!m_pStatus) return 0;
  tagCLIENTCFG cfg;
  cfg.bIsAcFailed = bIsAcFailed;
  cfg.bIsBatLow = bIsBatLow;
  cfg.bIsUpsTurnoff = bIsUpsTurnoff;
  cfg.nACDelayTime = nACDelayTime;
  cfg.nBatDelayTime = nBatDelayTime;
  cfg.nUpsOffDelayTime = nUpsOffDelayTime;
  cfg.byActType = byActType;
  cfg.bAutoSave = bAutoSave;
  m_pStatus->SendConfigureToAll(ToClientSettings(cfg));
  return 1;
}

int CVxClientManage::GetAllClient(std::vector<tagCLIENTCFG>& clients) {
  if (!m_pStatus) return 0;
  m_pStatus->AppendClients(clients);
  return 1;
}

int CVxClientManage::ChangePort(int nPort, BYTE bRebind) {
  if (!m_pStatus) return 0;
  if (bRebind) return m_pStatus->Rebind(UINT(nPort));
  m_pStatus->SetClientPort(nPort);
  return 1;
}

extern "C" IClientManage* CreateClientManage() { return new (std::nothrow) CVxClientManage; }
