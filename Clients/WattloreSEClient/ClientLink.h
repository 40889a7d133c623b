// The client's links: its engines on the crisis channel, the configuration socket
// that talks to the managing server, the adapter socket and the crisis library.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "VxCrisis/VxCrisis.h"
#include "VxLMsg.h"
#include "VxPlatform/Window.h"
#include "VxSocket.h"

// Window messages to the settings window.
inline constexpr UINT WM_UPS_POWER_EVENT = 0x720;       // wParam (adapter index << 16) | event flags
inline constexpr UINT WM_CRISIS_SETTINGS_SAVED = 0x2341;

// An engine on the crisis channel. An engine with a copy keeps the channel's values in
// it; every engine stores a message that carries all nine settings in the settings
// file and tells the window.
class CClientCrisisEngine : public CVxLMsg {
 public:
  CClientCrisisEngine(std::string iniFile, HWND notify, CVxkDataGroup* copy = nullptr);
  ~CClientCrisisEngine() override;

  // Opens the client's crisis channel; with a copy, fills it with the channel's values.
  int Open();
  void OnReceive(CVxkDataGroup* group, UINT param) override;
  // Adds the items to the copy (under the lock).
  void AddToCopy(const CVxkDataGroup& group);
  // The values of `ids` from the copy, in order; false when one is missing.
  bool CopyValues(const std::vector<UINT>& ids, std::vector<long>& out);

 private:
  std::mutex m_Lock;
  std::string m_strIni;
  HWND m_hNotify;
  CVxkDataGroup* m_pCopy;
};

// UDP socket on the configuration port: reports and leave datagrams go from here to
// the server; configure datagrams are taken from the server's address while managed.
class CServSocket : public CVxSocket {
 public:
  CServSocket();
  ~CServSocket() override;

  void SetTarget(const std::string& serverIp, UINT serverPort);
  void SetManaged(bool managed);
  bool IsManaged();
  // Makes and opens the socket's engine on the crisis channel; false without one.
  bool OpenEngine(const std::string& iniFile, HWND notify);
  bool HasEngine() const { return m_pEngine != nullptr; }

  // A report of the settings on the channel; false (and a watch line) when one is
  // missing.
  bool SendReport();
  void SendLeave();

  void OnDataReceived(BYTE* const data, DWORD length, const char* peerAddress, UINT peerPort) override;

 private:
  std::mutex m_Lock;  // guards the managed flag and the target
  bool m_bManaged = false;
  std::string m_strServerIp;
  UINT m_nServerPort = 7002;
  CVxkDataGroup m_Group;
  std::unique_ptr<CClientCrisisEngine> m_pEngine;
};

// UDP socket for the adapter queries: status replies of the listed adapters become
// power events posted to the window.
class CUpsSocket : public CVxSocket {
 public:
  explicit CUpsSocket(HWND notify);
  ~CUpsSocket() override;

  // The list is replaced as a whole; the dispatch thread keeps the copy it looked at.
  void SetTargets(std::vector<std::string> adapters, UINT port, std::string code);
  // One data query to every listed adapter.
  void SendQueries();
  void OnDataReceived(BYTE* const data, DWORD length, const char* peerAddress, UINT peerPort) override;

 private:
  std::mutex m_Lock;
  std::shared_ptr<const std::vector<std::string>> m_pAdapters;
  UINT m_nPort = 7001;
  std::string m_strCode;
  HWND m_hNotify;
};

// The client's crisis library object.
class CClientCrisis : public CVxCrisis {
 public:
  ~CClientCrisis() override;
};

// The adapter data query with the first eight characters of `code`.
size_t BuildAdapterQuery(BYTE* buffer, size_t capacity, const std::string& code);
