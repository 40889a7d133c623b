#include "ServiceHost.h"

#include <cstdio>
#include <cstring>
#include <thread>

#include "VxAPI.h"
#include "VxDB.h"
#include "VxLMsg.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxSettings/DBSetting.h"
#include "VxSettings/RegSetting.h"
#include "VxSettings/WriteTrace.h"
#include "update/Update.h"

namespace {

constexpr const char* kModule = "WattloreService.exe";
constexpr const char* kCaption = "Wattlore2004";

bool ConnectWithSettings() {
  CVxDB db;
  return db.Connect(GetDBName().c_str(), GetDBHost().c_str(), GetDBUser().c_str(), GetDBPass().c_str()) == 1;
}

// The host's reader of the service channel, on the engine's thread: everything but the
// quit command is dropped here, so the reader never falls behind while the main thread
// runs the start order or a maintenance command.
class CHostChannel final : public CVxLMsg {
 public:
  explicit CHostChannel(std::function<void()> onQuit) : m_onQuit(std::move(onQuit)) {
    // Only the quit command wakes it.
    SetTakes([](const CVxkDataGroup& group) { return group.GetIndex(MSGID_QUIT) >= 0; });
  }
  ~CHostChannel() override { StopEngine(); }
  void OnReceive(CVxkDataGroup* group, UINT) override {
    WriteTrace(10, "ReceiveLocalMsg(WPARAM wParam, LPARAM lParam)");
    if (group && IsQuitCommand(*group)) m_onQuit();
  }

 private:
  std::function<void()> m_onQuit;
};

}  // namespace

bool IsQuitCommand(const CVxkDataGroup& group) {
  if (group.GetIndex(MSGID_QUIT) < 0) return false;
  const CVxkData& quit = group[MSGID_QUIT];
  return quit.GetType() == RD_long && quit.Get_long() == 0;
}

CServiceMainDlg::CServiceMainDlg(HostModules modules, HostOptions options)
    : m_modules(std::move(modules)), m_options(std::move(options)) {
  if (!m_options.connectDatabase) m_options.connectDatabase = ConnectWithSettings;
  if (!m_options.console) m_options.console = [](const std::string& text) {
    fputs(text.c_str(), stdout);
    fflush(stdout);
  };
}

CServiceMainDlg::~CServiceMainDlg() {
  ShutDownModules();
  if (m_hWnd) DestroyWindow(m_hWnd);
}

void CServiceMainDlg::Print(const std::string& text) {
  std::lock_guard<std::mutex> g(m_printLock);  // the stop request prints from other threads
  m_options.console(text);
}

// A service has nobody to click a box: the text goes to the watch log and stderr.
void CServiceMainDlg::MessageBox(const std::string& text) {
  InitWatch(kModule, WATCH_ERROR);
  Watch("%s", text.c_str());
  fprintf(stderr, "%s\n", text.c_str());
}

int CServiceMainDlg::Create() {
  if (m_hWnd) return 1;
  HWND hwnd = vxp::CreateMessageWindow(nullptr, "WattloreService",
                                       [this](HWND h, UINT m, WPARAM w, LPARAM l) { return WindowProc(h, m, w, l); });
  std::lock_guard<std::mutex> g(m_stopLock);
  m_hWnd = hwnd;
  return m_hWnd ? 1 : 0;
}

int CServiceMainDlg::Start() {
  if (!Create()) return 0;
  WriteTrace(10, "CServiceMainDlg::OnInitDialog()");
  StartResult result = StartOrder();
  if (result == StartResult::kStarted) return 1;
  m_bStartStopped = result == StartResult::kStopped;
  Close(true);
  return 0;
}

void CServiceMainDlg::RequestStop() { RequestStop(true); }

void CServiceMainDlg::RequestStop(bool announce) {
  HWND hwnd;
  bool first;
  {
    std::lock_guard<std::mutex> g(m_stopLock);
    first = !m_bStopRequested;
    m_bStopRequested = true;
    hwnd = m_hWnd;
  }
  m_stopChanged.notify_all();
  Print(first ? "Service stop requested.\r\n" : "Service is already stopping.\r\n");
  // Before the window exists the start order sees the request at its first step.
  if (first && hwnd)
    PostMessage(hwnd, announce ? WM_COMMAND : WM_SERVICE_CHANNEL, announce ? ID_APP_EXIT_SERVICE : 0, 0);
}

bool CServiceMainDlg::StopRequested() const {
  std::lock_guard<std::mutex> g(m_stopLock);
  return m_bStopRequested;
}

void CServiceMainDlg::Close(bool announce) {
  if (m_bClosing) return;
  m_bClosing = true;
  if (announce) SendStop();
  PostQuitMessage(0);
}

void CServiceMainDlg::Run() {
  vxp::RunMessageLoop();
  ShutDownModules();
}

void CServiceMainDlg::SendStop() {
  if (!m_pVxLMsg) return;
  CVxkDataGroup group;
  group.Add(0L, MSGID_SERVICE_STOP);
  m_pVxLMsg->SendMsg(group, 0);
}

bool CServiceMainDlg::ConnectDatabase() {
  InitWatch(kModule, WATCH_ERROR);
  Watch("connect database '%s' on '%s' as '%s'", GetDBName().c_str(), GetDBHost().c_str(), GetDBUser().c_str());
  char line[128];
  for (int failed = 1;; ++failed) {
    if (StopRequested()) return false;
    if (m_options.connectDatabase()) return true;
    if (failed >= m_options.dbAttempts) {
      snprintf(line, sizeof line, "Connect DDB Fail! Retry Max Count:%d\r\n", m_options.dbAttempts);
      Print(line);
      return true;
    }
    snprintf(line, sizeof line, "Check DDB Connect sucess? Connect Fail Retry:%d\r\n", failed);
    Print(line);
    std::unique_lock<std::mutex> g(m_stopLock);
    if (m_stopChanged.wait_for(g, m_options.dbRetryInterval, [this] { return m_bStopRequested; })) return false;
  }
}

template <class T>
bool CServiceMainDlg::RunModule(std::unique_ptr<T>& slot, const std::function<std::unique_ptr<T>()>& make,
                                const char* name, const char* ok, const char* failed, const char* box) {
  slot.reset();
  if (!make) {
    Print(std::string(name) + " is not part of this build: not started\r\n");
    return true;
  }
  slot = make();
  if (slot) slot->SetCancel([this] { return StopRequested(); });
  if (slot && slot->Run() == 1) {
    Print(ok);
    return true;
  }
  Print(failed);
  MessageBox(std::string(kCaption) + ": " + box);
  return false;
}

bool CServiceMainDlg::RunLink() {
  return RunModule(m_pVxNetComm, m_modules.netComm, "CVxNetComm", "启动通讯服务成功！\r\n", "启动通讯服务失败！\r\n",
                   "通讯模块初始化失败，系统将退出！");
}

bool CServiceMainDlg::RunDbSrv() {
  return RunModule(m_pVxDBSrv, m_modules.dbSrv, "CVxDBSrv", "启动数据库服务成功！\r\n", "启动数据库服务失败！\r\n",
                   "数据库连接模块初始化失败，系统将退出！");
}

void CServiceMainDlg::StartActions() {
  if (!m_modules.warnAct) {
    Print("CVxWarnAct is not part of this build: not started\r\n");
    return;
  }
  m_pVxWarnAct = m_modules.warnAct();
  if (m_pVxWarnAct && m_pVxWarnAct->InitWarnAct() == 1) {
    Print("InitWarnAct() Sucessful!\r\n");
  } else {
    InitWatch(kModule, WATCH_ERROR);
    Watch("m_pVxWarnAct->InitWarnAct() fail :%s line:%d\r\n", __FILE__, __LINE__);
  }
}

CServiceMainDlg::StartResult CServiceMainDlg::StartOrder() {
  m_pVxLMsg.reset();
  CRegSetting reg;
  const int size = reg.GetChannelSize();
  std::string name = reg.GetServiceMsgName();
  m_pVxLMsg = std::make_unique<CHostChannel>([this] {
    WriteTrace(10, "ReceiveLocalMsg(WPARAM wParam, LPARAM lParam)");
    InitWatch(kModule, WATCH_ERROR);
    Watch("service--->PostThreadMessage(GetCurrentThreadId(),WM_QUIT,0,0) \r\n");
    RequestStop(false);
  });
  if (m_pVxLMsg->InitEngine(name.c_str(), {}, nullptr, 0, size, 128) != 1) {
    m_pVxLMsg.reset();
    MessageBox("Init MsgEnginge Fail!");
    Print("m_pVxLMsg: Init MsgEnginge: '" + name + "' Fail! \r\n");
    return StartResult::kFailed;
  }
  if (!ConnectDatabase()) return StartResult::kStopped;
  // A stop request is honoured between the steps; what was started is shut down.
  const std::function<bool()> steps[] = {
      [this] {
        return RunModule(m_pVxWarnSrv, m_modules.warnSrv, "CVxWarnSrv", "\r\n启动告警服务成功！\r\n",
                         "\r\n启动告警服务失败！\r\n", "告警模块初始化失败，系统将退出！");
      },
      [this] { return RunLink(); },
      [this] { return RunDbSrv(); },
      [this] {
        StartActions();
        return true;
      },
  };
  for (const auto& step : steps) {
    if (StopRequested()) return StartResult::kStopped;
    if (!step()) return StartResult::kFailed;
  }
  if (StopRequested()) return StartResult::kStopped;
  if (m_pVxNetComm) m_pVxNetComm->SetReceiveSockt();

  if (m_options.startScanner) {
    tagUPDATESCAN scan;
    memset(&scan, 0, sizeof scan);
    scan.hOwner = m_hWnd;
    snprintf(scan.szExePath, sizeof scan.szExePath, "%s", vxp::ExecutablePath().c_str());
    snprintf(scan.szProgram, sizeof scan.szProgram, "WattloreService");
    m_nScanID = StartupScan(scan);
    char line[64];
    snprintf(line, sizeof line, "Start auto Update online return %u!\r\n", m_nScanID);
    Print(line);
  }
  return StartResult::kStarted;
}

void CServiceMainDlg::ShutDownModules() {
  m_pVxNetComm.reset();
  m_pVxLMsg.reset();
  m_pVxWarnSrv.reset();
  m_pVxDBSrv.reset();
  if (m_pVxWarnAct) {
    m_pVxWarnAct->CloseWarnAct();
    m_pVxWarnAct.reset();
  }
  if (m_nScanID) {
    StopScan(m_nScanID);
    m_nScanID = 0;
  }
}

LRESULT CServiceMainDlg::OnCopyData(const COPYDATASTRUCT* data) {
  if (!data || !data->lpData) return 0;
  const char* text = static_cast<const char*>(data->lpData);
  size_t length = strnlen(text, std::min<size_t>(data->cbData, 255));
  if (std::string(text, length) != kControlMagic) return 0;
  switch (data->dwData) {
    case DEBUGCTL_TRACE_ON:
      if (m_pVxNetComm) m_pVxNetComm->SetDebugActive(0, 1);
      Print("开启打印调试信息！\r\n");
      break;
    case DEBUGCTL_TRACE_OFF:
      if (m_pVxNetComm) m_pVxNetComm->SetDebugActive(0, 0);
      Print("关闭打印调试信息！\r\n");
      break;
    case DEBUGCTL_NETCOMM_DELETE:
      m_pVxNetComm.reset();
      Print("删除通讯！\r\n");
      break;
    case DEBUGCTL_RESTART:
      if (!m_pVxNetComm && !RunLink()) return 0;
      if (!RunDbSrv()) return 0;
      if (m_pVxNetComm) m_pVxNetComm->SetReceiveSockt();
      break;
    case DEBUGCTL_DBSRV_DELETE:
      m_pVxDBSrv.reset();
      break;
    case DEBUGCTL_WARNSRV_DELETE:
      m_pVxWarnSrv.reset();
      break;
    default:
      return 0;
  }
  return 1;
}

LRESULT CServiceMainDlg::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SERVICE_CHANNEL:  // the quit command
      Close(false);
      return 0;
    case WM_COMMAND:
      // Nobody answers a confirmation on a service: the exit command stops at once.
      if ((wParam & 0xFFFF) == ID_APP_EXIT_SERVICE) Close(true);
      return 0;
    case WM_CLOSE:
      if (wParam == 1) {  // the update scanner found an update
        Close(true);
        return 0;
      }
      ShutDownModules();
      Close(false);
      return 0;
    case WM_COPYDATA:
      return OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case WM_DESTROY:
      ShutDownModules();
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
