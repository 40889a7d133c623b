// The service host: one message window on the main thread that opens the service
// channel, waits for the database, starts the hosted modules in their fixed order,
// takes the quit command and the maintenance commands, and shuts the modules down.
// The channel is read on the engine's own thread, which hands the main thread only the
// quit command, so no sender on the channel waits for the main thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "VxPlatform/Window.h"

class CVxLMsg;

// Posted to the host window when the quit command arrived on the channel.
inline constexpr UINT WM_SERVICE_CHANNEL = 9112;
inline constexpr UINT ID_APP_EXIT_SERVICE = 40002;
inline constexpr UINT MSGID_QUIT = 0xF1080;
inline constexpr UINT MSGID_SERVICE_STOP = 0xF1081;
inline constexpr const char* kControlMagic = "LeCaowu_Ihnduwh";
enum : ULONG_PTR {
  DEBUGCTL_TRACE_ON = 1000,
  DEBUGCTL_TRACE_OFF = 1001,
  DEBUGCTL_NETCOMM_DELETE = 1002,
  DEBUGCTL_RESTART = 1003,
  DEBUGCTL_DBSRV_DELETE = 1004,
  DEBUGCTL_WARNSRV_DELETE = 1005,
};

// Whether a group on the service channel tells the host to stop: MSGID_QUIT as a long 0.
class CVxkDataGroup;
bool IsQuitCommand(const CVxkDataGroup& group);

// What the host needs of each hosted module; one small adapter per module class.
class IHostedModule {
 public:
  virtual ~IHostedModule() = default;
  virtual int Run() = 0;  // 1 running
  // Asked during a long start step; true: the host is stopping, end the step early.
  virtual void SetCancel(std::function<bool()>) {}
};
class IHostedLink : public IHostedModule {
 public:
  virtual void SetReceiveSockt() = 0;
  virtual void SetDebugActive(int device, int active) = 0;
};
class IHostedActions {
 public:
  virtual ~IHostedActions() = default;
  virtual int InitWarnAct() = 0;
  virtual void CloseWarnAct() = 0;
};

// Factories of the modules; an empty one is a module this build does not carry.
struct HostModules {
  std::function<std::unique_ptr<IHostedModule>()> warnSrv;
  std::function<std::unique_ptr<IHostedLink>()> netComm;
  std::function<std::unique_ptr<IHostedModule>()> dbSrv;
  std::function<std::unique_ptr<IHostedActions>()> warnAct;
};
// The modules built into this program. The set-up hooks run on each new module object
// before its start; tests shorten the modules' waits with them.
class CVxWarnSrv;
class CVxNetComm;
class CVxDBSrv;
struct ModuleSetup {
  std::function<void(CVxWarnSrv&)> warnSrv;
  std::function<void(CVxNetComm&)> netComm;
  std::function<void(CVxDBSrv&)> dbSrv;
};
HostModules BuiltInModules(const ModuleSetup& setup = {});

struct HostOptions {
  int dbAttempts = 31;
  // The wait after a failed attempt; a stop request ends it at once.
  std::chrono::milliseconds dbRetryInterval{10000};
  // One connection attempt; default: the [DATABASE] settings of WattloreSE.ini.
  std::function<bool()> connectDatabase;
  bool startScanner = true;
  // Console lines; default: standard output.
  std::function<void(const std::string&)> console;
};

class CServiceMainDlg {
 public:
  CServiceMainDlg(HostModules modules, HostOptions options);
  ~CServiceMainDlg();
  CServiceMainDlg(const CServiceMainDlg&) = delete;
  CServiceMainDlg& operator=(const CServiceMainDlg&) = delete;

  // Creates the window on the calling thread (Start does it when it was not done), so
  // a stop can be aimed at it before the start order runs. 1 on success.
  int Create();
  // Runs the start order; a failed or stopped start sends MSGID_SERVICE_STOP and posts
  // WM_QUIT. 1 when the start succeeded.
  int Start();
  // Asks the host to stop, from any thread (signals, the stop control): the database
  // attempts and the start order end at their next step, then the message loop ends
  // and the modules that were started are shut down. Repeats only print a line.
  void RequestStop();
  bool StopRequested() const;
  // The start order ended early because a stop was requested.
  bool Stopped() const { return m_bStartStopped; }
  // Handles the thread's messages until WM_QUIT, then shuts the modules down.
  void Run();
  HWND GetSafeHwnd() const { return m_hWnd; }
  // Stops every module in the shutdown order; each step is skipped when its object is
  // gone, so it may run more than once.
  void ShutDownModules();

 private:
  enum class StartResult { kStarted, kFailed, kStopped };
  StartResult StartOrder();
  bool ConnectDatabase();  // false: a stop was requested
  void StartActions();
  void RequestStop(bool announce);
  // Ends the message loop once; `announce` sends MSGID_SERVICE_STOP first.
  void Close(bool announce);
  template <class T>
  bool RunModule(std::unique_ptr<T>& slot, const std::function<std::unique_ptr<T>()>& make, const char* name,
                 const char* ok, const char* failed, const char* box);
  bool RunLink();
  bool RunDbSrv();
  void SendStop();
  void MessageBox(const std::string& text);
  void Print(const std::string& text);
  LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT OnCopyData(const COPYDATASTRUCT* data);

  HostModules m_modules;
  HostOptions m_options;
  std::mutex m_printLock;
  mutable std::mutex m_stopLock;  // guards the stop request and m_hWnd
  std::condition_variable m_stopChanged;
  bool m_bStopRequested = false;
  bool m_bStartStopped = false;
  bool m_bClosing = false;  // main thread only
  HWND m_hWnd = nullptr;
  std::unique_ptr<CVxLMsg> m_pVxLMsg;
  std::unique_ptr<IHostedModule> m_pVxWarnSrv;
  std::unique_ptr<IHostedLink> m_pVxNetComm;
  std::unique_ptr<IHostedModule> m_pVxDBSrv;
  std::unique_ptr<IHostedActions> m_pVxWarnAct;
  UINT m_nScanID = 0;
};
