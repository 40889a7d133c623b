// The client configuration library: on the monitor computer it keeps the table of the
// network shutdown clients that report here, drops clients that fall silent, and sends
// new shutdown settings to one client or to all of them.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "IClientManage.h"
#include "VxPacket.h"
#include "VxPlatform/Window.h"

class CClientStatus;

class CVxClientManage : public IClientManage {
 public:
  CVxClientManage();
  ~CVxClientManage() override;
  // One object owns its status window; a copy would delete it twice.
  CVxClientManage(const CVxClientManage&) = delete;
  CVxClientManage& operator=(const CVxClientManage&) = delete;

  // Makes the hidden status window on the calling thread (its ageing timer runs
  // there), reads [BASE] Serve_Port and Client_Port and binds the server socket.
  int Initialize() override;
  int CfgClient(tagCLIENTCFG* pCfg) override;
  // The same settings to every client of the table.
  int CfgAllClient(BYTE bIsAcFailed, BYTE bIsBatLow, BYTE bIsUpsTurnoff, UINT nACDelayTime, UINT nBatDelayTime,
                   UINT nUpsOffDelayTime, BYTE byActType, BYTE bAutoSave);
  int GetAllClient(std::vector<tagCLIENTCFG>& clients) override;
  int ChangePort(int nPort, BYTE bRebind) override;

  // The status window; null before Initialize.
  CClientStatus* Status() const { return m_pStatus; }

 private:
  CClientStatus* m_pStatus = nullptr;
};

// The hidden window of the library: the server socket, the client table and the ageing
// timer (id 1, every 10 s).
class CClientStatus {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr int CLIENT_LIFE = 30;     // ageing ticks a report keeps a client
  static constexpr size_t MAX_CLIENTS = 4096;  // any host may report: the table is bounded
  static constexpr UINT AGE_TIMER_MS = 10000;

  CClientStatus();
  ~CClientStatus();
  CClientStatus(const CClientStatus&) = delete;
  CClientStatus& operator=(const CClientStatus&) = delete;

  // The message window with its timer, on the calling thread.
  bool CreateWindow();
  void DestroyStatusWindow();
  HWND Handle() const { return m_hWnd; }

  int Bind(UINT port);
  void CloseSocket();
  // Closes the socket, waits the rebind pause and binds `port`.
  int Rebind(UINT port);
  void SetClientPort(int port) { m_nClientPort = port; }
  int ClientPort() const { return m_nClientPort; }

  // A datagram that reached the server socket.
  void OnDatagram(const BYTE* data, size_t len, const char* peerAddress);
  // One ageing tick: every client loses one life; a client at 0 is dropped.
  void OnAgeTick();

  void AppendClients(std::vector<tagCLIENTCFG>& out);
  // A configure datagram to `ip` at the client port.
  void SendConfigure(const std::string& ip, const ClientSettings& values);
  void SendConfigureToAll(const ClientSettings& values);

  // Tests: the pause of Rebind and the clock that spaces the "table full" lines.
  void SetRebindPause(std::chrono::milliseconds pause) { m_RebindPause = pause; }
  void SetClock(Clock clock) { m_Clock = std::move(clock); }

 private:
  class CStatusSocket;
  struct Record {
    DWORD address = 0;
    std::string text;
    tagCLIENTCFG cfg;
    int life = CLIENT_LIFE;
  };

  std::unique_ptr<CStatusSocket> m_pSocket;
  HWND m_hWnd = nullptr;
  std::mutex m_Lock;  // guards the table
  std::unordered_map<DWORD, Record> m_Table;  // by the sender's IPv4 address
  int m_nClientPort = 7003;
  std::chrono::milliseconds m_RebindPause{500};
  Clock m_Clock;
  std::chrono::steady_clock::time_point m_LastFullWatch{};
  bool m_bFullWatched = false;
};

extern "C" IClientManage* CreateClientManage();
