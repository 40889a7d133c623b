#include "MainFrm.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <cstring>

#include "IClientManage.h"
#include "ISysConfigDialog.h"
#include "UpdateProgressDlg.h"
#include "MonitorEnv.h"
#include "MonitorIds.h"
#include "MonitorResources.h"
#include "OutputBar.h"
#include "WarnStates.h"
#include "SplashWnd.h"
#include "WattloreSEView.h"
#include "SysTraySE.h"
#include "VxAPI.h"
#include "VxDB.h"
#include "VxGUI/MainWindow.h"
#include "VxGUI/Prompt.h"
#include "VxGUI/WindowBridge.h"
#include "VxLMsg.h"
#include "VxPlatform/NamedObject.h"
#include "VxPlatform/Process.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxSettings/CommonUtil.h"
#include "VxSettings/DBSetting.h"
#include "VxSettings/RegSetting.h"
#include "VxSettings/WriteTrace.h"
#include "VxTranslate/TranslateWindow.h"

namespace {

constexpr const char* kModule = "WattloreSE.exe";
constexpr UINT kClockTimer = 1;
constexpr UINT MSGID_QUIT = 0xF1080;
constexpr const char* kServiceMark = "Global\\WattloreServiceSE";

std::string SettingsFile() { return vxp::ProgramFolder() + "WattloreSE.ini"; }
std::string LocalFile() { return vxp::ProgramFolder() + "local.ini"; }

std::string Tr(const char* text) { return GetTranslateText(text); }

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

CMainFrame::CMainFrame() {
  setObjectName("CMainFrame");
  // The template's title; the application sets the translated one once shown.
  setWindowTitle("WattloreSE");
  setWindowIcon(monitor::MainIcon());
  m_bridge = new vxgui::WindowBridge(
      this, [this](HWND, UINT msg, WPARAM w, LPARAM l) { return WindowProc(msg, w, l); }, "CMainFrame");
  m_hWnd = m_bridge->Handle();
  // The view's place; the view fills it.
  m_pMainView = new CWattloreSEView(this);
  setCentralWidget(m_pMainView);
  m_createSysConfig = CreateSysConfigDlg;
  WriteTrace(0, "CMainFrame");
}

CMainFrame::~CMainFrame() {
  if (!m_bDestroyed) OnDestroy();
  // The bars are hidden while the base class goes; the menu need not follow.
  for (QDockWidget* dock : {m_wndWorkspace, m_wndOutput})
    if (dock) dock->disconnect(this);
  if (vxgui::MainWindow() == this) vxgui::SetMainWindow(nullptr, nullptr);
  delete m_bridge;
}

int CMainFrame::Create() {
  vxgui::SetMainWindow(this, m_hWnd);
  PreCreateWindow();
  int rc = OnCreate();
  if (rc == 0 && !m_bDestroyed) InitialUpdateViews();
  if (rc == 0 && !m_bDestroyed) EnableCommands();
  // Until the view closes it after loading the plug-ins, the frame does.
  CSplashWnd::HideSplashScreen();
  return rc;
}

// (20, 20), 8/10 of the screen's width and 13/20 of its height.
void CMainFrame::PreCreateWindow() {
  QSize screen = MonitorEnv().screenSize();
  setGeometry(20, 20, screen.width() * 8 / 10, screen.height() * 13 / 20);
}

int CMainFrame::OnCreate() {
  if (!CreateToolBar()) {
    InitWatch(kModule, 0);
    Watch("Failed to create toolbar\n");
    return -1;
  }
  m_strCompany = Tr(vxp::ini::ReadString(SettingsFile(), "EDITION", "COMPANY_NAME", "").c_str());
  m_strDBName = vxp::ini::ReadString(SettingsFile(), "DATABASE", "DB_NAME", "");
  vxp::ini::WriteString(LocalFile(), "EXEPROPERTY", "ExeName0", vxp::ExecutablePath());
  vxp::ini::WriteString(LocalFile(), "EXEPROPERTY", "ExeMainWndName0", windowTitle().toStdString());
  if (!CreateStatusBar()) {
    InitWatch(kModule, WATCH_ERROR);
    Watch("Failed to create status bar\n");
    return -1;
  }
  CSplashWnd::ShowSplashScreen(this);

  if (!ConnectDatabase()) return 0;

  if (!CreateNavigationBar()) {
    InitWatch(kModule, WATCH_ERROR);
    Watch("Failed to create dialog bar m_wndWorkspace\n");
    return -1;
  }
  if (!CreateOutputBar()) {
    InitWatch(kModule, WATCH_ERROR);
    Watch("Failed to create dialog bar m_wndOutput\n");
    return -1;
  }
  SetUpMenu();
  m_nTimer = SetTimer(m_hWnd, kClockTimer, 1000);

  CRegSetting reg;
  std::string channel = reg.GetClientMsgName();
  reg.GetServiceMsgName();
  m_pMsg = std::make_unique<CVxLMsg>();
  if (m_pMsg->InitEngine(channel.c_str(), {}, m_hWnd, WM_ENGINE_DATA, MonitorChannelSize(), 128) != 1) {
    InitWatch(kModule, WATCH_ERROR);
    Watch("MsgEngin Init fail!(%s)", channel.c_str());
    vxgui::MessageBox("CMainFrame::OnCreate MsgEngin Init fail!");
    return 0;
  }
  if (!FetchCurrentValues()) return 0;
  if (!EnsureService()) return 0;
  StartClientManage();
  if (!CreateTray()) {
    // No notification area (offscreen, some desktops): the monitor runs without it.
    InitWatch(kModule, WATCH_INFO);
    Watch("system tray create fail!");
  }
  LoadContinueWarn();
  LoadAreaDevice();
  LoadWarnClasses();
  LoadWarnDefine();
  ApplyStartStates();
  StartCompanion();
  return 0;
}

bool CMainFrame::CreateToolBar() {
  m_wndToolBar = new QToolBar(this);
  m_wndToolBar->setObjectName(QString::number(IDW_TOOLBAR));
  m_wndToolBar->setWindowTitle("Toolbar");
  m_wndToolBar->setIconSize(QSize(32, 32));
  m_wndToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  monitor::BuildToolBar(m_wndToolBar);
  for (QAction* a : m_wndToolBar->actions())
    if (!a->isSeparator()) {
      a->setToolTip(Q(OnToolTipText(a->data().toUInt())));
      ConnectAction(a);
    }
  // The view buttons: the one of the view shown stays pressed.
  for (QAction* a : m_wndToolBar->actions())
    switch (a->data().toUInt()) {
      case ID_VIEW_AREASTATUS:
      case ID_REC_HISRECORD:
      case ID_REC_HISEVENT:
        a->setCheckable(true);
        a->setChecked(a->data().toUInt() == m_nViewButton);
        break;
      default: break;
    }
  addToolBar(Qt::TopToolBarArea, m_wndToolBar);
  return !m_wndToolBar->actions().isEmpty();
}

bool CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QString::number(IDW_STATUS_BAR));
  m_companyPane = new QLabel(Q(m_strCompany), bar);
  m_companyPane->setObjectName(QString::number(ID_INDICATOR_COMPANY));
  m_companyPane->setTextFormat(Qt::PlainText);
  // The pane is as wide as 64 blanks, whatever the text.
  m_companyPane->setMinimumWidth(m_companyPane->fontMetrics().horizontalAdvance(QString(64, ' ')));
  m_clockPane = new QLabel("00:00:00", bar);
  m_clockPane->setObjectName(QString::number(ID_INDICATOR_CLOCK));
  m_clockPane->setAlignment(Qt::AlignCenter);
  m_clockPane->setMinimumWidth(m_clockPane->fontMetrics().horizontalAdvance("00:00:00") + 16);
  bar->addPermanentWidget(m_companyPane);
  bar->addPermanentWidget(m_clockPane);
  return true;
}

bool CMainFrame::CreateNavigationBar() {
  m_wndWorkspace = new QDockWidget("Navigation", this);
  m_wndWorkspace->setObjectName(QString::number(IDW_WORKSPACE));
  m_workspaceTabs = new QTabWidget(m_wndWorkspace);
  m_workspaceTabs->setTabPosition(QTabWidget::South);
  // The device tree's page; the tree fills it.
  m_treeHost = new QWidget(m_workspaceTabs);
  m_treeHost->setObjectName("CLeftView");
  new QVBoxLayout(m_treeHost);
  m_treeHost->layout()->setContentsMargins(0, 0, 0, 0);
  m_workspaceTabs->addTab(m_treeHost, Q(Tr("Area Class")));
  m_wndWorkspace->setWidget(m_workspaceTabs);
  m_wndWorkspace->resize(180, 80);
  addDockWidget(Qt::LeftDockWidgetArea, m_wndWorkspace);
  resizeDocks({m_wndWorkspace}, {180}, Qt::Horizontal);
  m_wndWorkspace->hide();
  return true;
}

bool CMainFrame::CreateOutputBar() {
  m_wndOutput = new QDockWidget("Output", this);
  m_wndOutput->setObjectName(QString::number(IDW_OUTPUT));
  m_pOutputBar = new COutputBar(m_wndOutput);
  if (!m_pOutputBar->Create()) return false;
  m_wndOutput->setWidget(m_pOutputBar);
  addDockWidget(Qt::BottomDockWidgetArea, m_wndOutput);
  resizeDocks({m_wndOutput}, {150}, Qt::Vertical);
  return true;
}

void CMainFrame::SetUpMenu() {
  QMenuBar* bar = menuBar();
  monitor::BuildMainMenu(bar);
  TranslateMenu(bar);
  // The about item names the program: its name is translated on its own.
  if (QAction* about = monitor::FindAction(bar->actions(), ID_APP_ABOUT))
    about->setText(about->text().replace("WattloreSE", QString::fromUtf8(Tr("WattloreSE").c_str())));
  int menuUpdate = vxp::ini::ReadInt(SettingsFile(), "Menu", "Menu_Update", 0);
  int signalExe = vxp::ini::ReadInt(SettingsFile(), "envi_signal", "signal_exe", 0);
  for (QAction* top : bar->actions()) {
    if (!top->menu()) continue;
    if (signalExe == 0) monitor::RemoveWithSeparator(top->menu(), ID_CTRL_SIGNAL);
    if (menuUpdate != 0) monitor::RemoveWithSeparator(top->menu(), ID_HELP_UPDATE);
  }
  // No handler anywhere: shown disabled.
  if (QAction* topics = monitor::FindAction(bar->actions(), ID_HELP_TOPICS)) topics->setEnabled(false);
  for (QAction* top : bar->actions())
    if (top->menu())
      for (QAction* a : top->menu()->actions())
        if (!a->isSeparator()) ConnectAction(a);
  // The bar toggles: checked while their bar is shown.
  for (UINT id : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_VIEW_NAVIGATOR, ID_VIEW_INFOBAR}) {
    QAction* a = monitor::FindAction(bar->actions(), id);
    QWidget* w = BarOf(id);
    if (!a || !w) continue;
    a->setChecked(!w->isHidden());
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id, 0); });
  }
  // A bar closed by its own button unchecks its item too.
  for (QDockWidget* dock : {m_wndWorkspace, m_wndOutput})
    connect(dock, &QDockWidget::visibilityChanged, this, [this, dock] {
      if (QAction* a = monitor::FindAction(menuBar()->actions(), dock == m_wndWorkspace ? ID_VIEW_NAVIGATOR : ID_VIEW_INFOBAR))
        a->setChecked(!dock->isHidden());
    });

  // Of the standard keys only Ctrl+P does something.
  auto* print = new QAction(this);
  print->setData(ID_FILE_PRINT);
  print->setShortcut(QKeySequence::Print);
  addAction(print);
  connect(print, &QAction::triggered, this, [this] { OnCommand(ID_FILE_PRINT, 0); });

  m_trayMenu = monitor::BuildTrayMenu(this);
  if (QAction* topics = monitor::FindAction(m_trayMenu->actions(), ID_HELP_TOPICS)) topics->setEnabled(false);
  for (QAction* top : m_trayMenu->actions())
    if (top->menu())
      for (QAction* a : top->menu()->actions())
        if (!a->isSeparator()) ConnectAction(a);
  CVxSysTray::RegisterMenu(IDR_TRAYMENU, m_trayMenu);
}

void CMainFrame::ConnectAction(QAction* action) {
  UINT id = action->data().toUInt();
  if (!action->isCheckable()) connect(action, &QAction::triggered, this, [this, id] { OnCommand(id, 0); });
  connect(action, &QAction::hovered, this, [this, id] {
    std::string prompt = GetMessageString(id);
    if (!prompt.empty()) statusBar()->showMessage(Q(prompt));
  });
}

bool CMainFrame::ConnectDatabase() {
  for (int attempt = 1; attempt <= 31; ++attempt) {
    m_pDB = std::make_unique<CVxDB>();
    if (m_pDB->Connect(GetDBName().c_str(), GetDBHost().c_str(), GetDBUser().c_str(), GetDBPass().c_str())) return true;
    if (attempt < 31) Sleep(1000);
  }
  char text[1024];
  std::snprintf(text, sizeof text, "%s \r\n %s", Tr("Connect DB Fail!").c_str(),
                Tr("Please check if the MySQL has normally started.").c_str());
  vxgui::MessageBox(text);
  m_pDB.reset();
  PostMessage(m_hWnd, WM_CLOSE, CLOSE_QUIETLY, 0);
  return false;
}

bool CMainFrame::FetchCurrentValues() {
  for (int attempt = 1; attempt <= 6; ++attempt) {
    {
      std::lock_guard<std::recursive_mutex> g(m_channelLock);
      if (m_pMsg->GetData(m_currentValues)) return true;
    }
    if (attempt < 6) Sleep(5000);
  }
  vxgui::MessageBox(Tr("UI is undergoing an interior error and it's about to exit the system!") + "00000002");
  PostMessage(m_hWnd, WM_CLOSE, CLOSE_QUIT_SERVICE, 0);
  return false;
}

bool CMainFrame::EnsureService() {
  if (IsServiceRunning()) {
    m_bServicePresent = TRUE;
    return true;
  }
  m_bServicePresent = FALSE;
  MonitorEnv().startService();
  Sleep(3000);
  if (IsServiceRunning()) {
    m_bServicePresent = TRUE;
    return true;
  }
  vxgui::MessageBox(Tr("Service Start fail, program will be closed !"), Tr("Error").c_str(), MB_OK | MB_ICONSTOP);
  PostMessage(m_hWnd, WM_CLOSE, CLOSE_QUIT_SERVICE, 0);
  return false;
}

void CMainFrame::StartClientManage() {
  m_pClientManage.reset(MonitorEnv().createClientManage ? MonitorEnv().createClientManage() : nullptr);
  // The library may not be there; the monitor then runs without it.
  if (m_pClientManage && !m_pClientManage->Initialize())
    vxgui::MessageBox("m_pClientManage->Initialize()-------->Fail!");
}

bool CMainFrame::CreateTray() {
  m_pTray = std::make_unique<CSysTraySE>();
  QIcon icon = monitor::MainIcon();  // the tray keeps its own copy
  if (!m_pTray->Create(Tr("WattloreSE").c_str(), &icon, IDR_TRAYMENU)) {
    m_pTray.reset();
    return false;
  }
  return true;
}

void CMainFrame::StartCompanion() {
  if (!IsNT6OrLater()) return;
  std::string path = vxp::ProgramFolder() + "WattloreSESevUI";
  if (!vxp::IsExecutableFile(path)) {
    InitWatch(kModule, WATCH_WARNING);
    Watch("service companion missing: %s", path.c_str());
    return;
  }
  MonitorEnv().spawnDetached(path);
}

BOOL CMainFrame::IsServiceRunning() { return vxp::NamedObjectExists(kServiceMark) ? TRUE : FALSE; }

int CMainFrame::LoadAreaDevice() {
  m_areas.clear();
  m_devices.clear();
  if (!m_pDB) return 0;
  CVxDB& db = *m_pDB;
  if (!db.Open("select ab_id from t_ambrel where ab_delflag=0 order by ab_id desc limit 1")) return 0;
  int maxId = db.IsEof() ? 0 : db.GetIntValue("ab_id");
  vxp::ini::WriteString(SettingsFile(), "DEV_AREA_ID", "AmbrelIDmax", std::to_string(maxId));

  if (!db.Open("select a.ab_enable,a.ab_code,a.ab_t_id,a.ab_id,a.ab_name,a.a_id,a.ab_ip from t_ambrel as a left join "
               "t_ambrel_type as b on a.ab_t_id = b.ab_t_id where b.ab_t_enable=1 and a.ab_delflag=0 order by ab_id"))
    return 0;
  for (bool row = !db.IsEof(); row; row = db.MoveNext()) {
    tag_simdev_info dev;
    dev.ab_id = db.GetIntValue("ab_id");
    dev.ab_name = db.GetStringValue("ab_name");
    dev.ab_code = db.GetStringValue("ab_code");
    dev.a_id = db.GetIntValue("a_id");
    dev.dev_state = -3;
    dev.ab_t_id = db.GetIntValue("ab_t_id");
    dev.warn_level = 0;
    dev.ab_enable = db.GetIntValue("ab_enable");
    m_devices.push_back(dev);
    m_idType[dev.ab_id] = dev.ab_t_id;
  }

  if (!db.Open("select a_id,a_name,a_memo from t_area order by a_index")) return 0;
  for (bool row = !db.IsEof(); row; row = db.MoveNext()) {
    tag_area_info area;
    area.a_id = db.GetIntValue("a_id");
    area.a_name = db.GetStringValue("a_name");
    area.a_parent = area.a_id == 3000 ? 0 : 3000;
    area.a_state = 100;
    area.a_memo = db.GetStringValue("a_memo");
    m_areas.push_back(area);
  }
  return 1;
}

void CMainFrame::QuitService() {
  CVxkDataGroup group;
  group.Add(0L, MSGID_QUIT);
  {
    std::lock_guard<std::recursive_mutex> g(m_channelLock);
    if (m_pMsg) m_pMsg->SendMsg(group, 0);
  }
  if (!IsServiceRunning()) return;
  // Give the service up to ten seconds to end; the window closes afterwards anyway.
  for (int pass = 0; pass < 10; ++pass) {
    bool running = IsServiceRunning();
    Sleep(1000);
    if (!running) break;
  }
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_bDestroyed) return 0;
  switch (message) {
    case WM_ENGINE_DATA:
      if (m_bServicePresent) {
        std::lock_guard<std::recursive_mutex> g(m_channelLock);
        OnEngineData(reinterpret_cast<CVxkDataGroup*>(wParam), static_cast<UINT>(lParam));
      }
      return 0;
    case WM_TIMER: OnTimer(static_cast<UINT_PTR>(wParam)); return 0;
    case WM_COMMAND: return OnCommand(wParam, lParam);
    case WM_FRAME_NOTIFY: return OnFrameNotify(wParam, lParam);
    case WM_QUERYENDSESSION:
      // The desktop session ends: the service keeps running.
      AddSystemLog(Tr("Shutdown, log out!").c_str());
      DestroyFrame();
      return 1;
    case WM_CLOSE:
      switch (wParam) {
        case CLOSE_QUIT_SERVICE:
          QuitService();
          DestroyFrame();
          return 0;
        case CLOSE_FROM_UPDATE:
          if (m_bQuitUnderWay) return 0;
          m_bQuitUnderWay = TRUE;
          QuitService();
          DestroyFrame();
          return 0;
        case CLOSE_QUIETLY: DestroyFrame(); return 0;
        default: break;
      }
      if (!m_bExitRequested) {
        HideOrMinimise();
        return 0;
      }
      if (vxgui::MessageBox(Tr("Are you sure to quit this monitoring system?"), Tr("log out confirmation").c_str(),
                            MB_OKCANCEL) != IDOK) {
        m_bExitRequested = FALSE;
        return 0;
      }
      QuitService();
      AddSystemLog(Tr("log out").c_str());
      m_bExitRequested = FALSE;
      DestroyFrame();
      return 0;
    default: return 0;
  }
}

QWidget* CMainFrame::BarOf(UINT id) {
  switch (id) {
    case ID_VIEW_TOOLBAR: return m_wndToolBar;
    case ID_VIEW_STATUS_BAR: return statusBar();
    case ID_VIEW_NAVIGATOR: return m_wndWorkspace;
    case ID_VIEW_INFOBAR: return m_wndOutput;
    default: return nullptr;
  }
}

// Shows or hides a bar; the View menu's check follows.
void CMainFrame::ToggleBar(UINT id) {
  QWidget* w = BarOf(id);
  if (!w) return;
  w->setVisible(w->isHidden());
  if (QAction* a = monitor::FindAction(menuBar()->actions(), id)) a->setChecked(!w->isHidden());
}

void CMainFrame::ShowStatus() {
  show();
  if (isMinimized())
    showNormal();
  else {
    raise();
    activateWindow();
  }
}

// Without a tray icon a hidden window could not be reached again.
void CMainFrame::HideOrMinimise() {
  if (m_pTray)
    hide();
  else
    showMinimized();
}

std::string CMainFrame::GetMessageString(UINT nID) {
  std::string prompt = monitor::CommandPrompt(nID);
  std::string translated = Tr(prompt.c_str());
  InitWatch(kModule, WATCH_INFO);
  Watch("Translate menu's prompt:[%s] -> [%s]\n", prompt.c_str(), translated.c_str());
  return translated;
}

void CMainFrame::OnTimer(UINT_PTR id) {
  if (id != m_nTimer || !m_nTimer) return;
  time_t now = MonitorEnv().now();
  struct tm local {};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  m_clockPane->setText(text);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (m_bClosing) {
    event->accept();
    return;
  }
  // The window manager's close button: what it means is the window procedure's.
  event->ignore();
  WindowProc(WM_CLOSE, 0, 0);
}

void CMainFrame::DestroyFrame() {
  if (m_bDestroyed) return;
  OnDestroy();
  m_bClosing = true;
  close();
  hide();
  if (m_onClosed) m_onClosed();
}

// The channel goes before the database: its engine may still deliver a pending group,
// which must find the service marked absent rather than a deleted connection.
void CMainFrame::OnDestroy() {
  m_bDestroyed = true;
  DestroyViews();
  if (m_nTimer) KillTimer(m_hWnd, m_nTimer);
  m_nTimer = 0;
  m_bServicePresent = FALSE;
  {
    std::lock_guard<std::recursive_mutex> g(m_channelLock);
    m_pMsg.reset();
  }
  m_pDB.reset();
  if (m_pTray) m_pTray->HideIcon();
  m_pTray.reset();
  ReleaseWarnStates();
  m_pClientManage.reset();
  if (m_pUpdateProgress) {
    SetUpdateProgress(nullptr);
    m_pUpdateProgress.reset();
  }
  // A viewer that ended by itself is reaped; a running one stays.
  if (m_viewerPid > 0 && vxp::WaitProcess(m_viewerPid, std::chrono::milliseconds(0))) m_viewerPid = -1;
}

void CMainFrame::AddSystemLog(const char* text) {
  CCommonUtil util;
  util.AddSystemLog(m_pDB.get(), 0, m_nCurUser, text);
}

void CMainFrame::Sleep(int ms) { MonitorEnv().sleep(std::chrono::milliseconds(ms)); }
