// The monitor's main window. Its creation is where the monitor really starts (bars,
// database, channel and current values, the service, the client library, the tray,
// areas and devices, the companion); its window procedure decides what a close means;
// its destruction releases what the creation built. It owns the records that the
// view, the tree, the output bar and the page libraries read by pointer.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "MonitorRecords.h"
#include "VxData.h"
#include "VxPlatform/Window.h"

class CSysTraySE;
class CVxDB;
class CVxLMsg;
class IClientManage;
class QDockWidget;
class QLabel;
class QMenu;
class QTabWidget;
class QToolBar;
namespace vxgui {
class WindowBridge;
}

inline constexpr UINT WM_QUERYENDSESSION = 0x0011;
// WM_CLOSE first parameters with a meaning of their own.
inline constexpr WPARAM CLOSE_QUIT_SERVICE = 999;  // tell the service, then close
inline constexpr WPARAM CLOSE_QUIETLY = 998;       // close without telling the service
inline constexpr WPARAM CLOSE_FROM_UPDATE = 1;     // the updater: quit once

class CMainFrame : public QMainWindow {
 public:
  CMainFrame();
  ~CMainFrame() override;

  // PreCreateWindow and OnCreate: -1 when the window could not be made, else 0 (a
  // failed start has posted its close by then).
  int Create();
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The translated prompt of a command, written to the watch log.
  std::string GetMessageString(UINT nID);
  BOOL IsServiceRunning();
  BOOL IsWinNT() { return TRUE; }
  void QuitService();
  int LoadAreaDevice();
  // A command from a menu, the tool bar, the tray menu or WM_COMMAND.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam);

  HWND Handle() const { return m_hWnd; }
  bool IsDestroyed() const { return m_bDestroyed; }
  // Called once the window is closed for good (the application ends its loop).
  void SetOnClosed(std::function<void()> onClosed) { m_onClosed = std::move(onClosed); }
  // Runs command 105 (the application object's).
  void SetTipCommand(std::function<void()> showTip) { m_showTip = std::move(showTip); }

  // State the other parts read.
  CVxDB* Database() const { return m_pDB.get(); }
  IClientManage* ClientManage() const { return m_pClientManage.get(); }
  CSysTraySE* Tray() const { return m_pTray.get(); }
  bool ServicePresent() const { return m_bServicePresent; }
  const CVxkDataGroup& CurrentValues() const { return m_currentValues; }
  AreaArray& Areas() { return m_areas; }
  DeviceArray& Devices() { return m_devices; }
  TreePointMap& TreePoints() { return m_treePoints; }
  std::unordered_map<int, int>& IdTypes() { return m_idType; }
  int CurrentUser() const { return m_nCurUser; }
  QMenu* TrayMenu() const { return m_trayMenu; }
  QDockWidget* NavigationBar() const { return m_wndWorkspace; }
  QDockWidget* OutputBar() const { return m_wndOutput; }
  QWidget* TreeHost() const { return m_treeHost; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void PreCreateWindow();
  int OnCreate();
  bool CreateToolBar();
  bool CreateStatusBar();
  bool CreateNavigationBar();
  bool CreateOutputBar();
  void SetUpMenu();
  bool ConnectDatabase();
  bool FetchCurrentValues();
  bool EnsureService();
  void StartClientManage();
  bool CreateTray();
  void StartCompanion();
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  // Closes the window for good (the base close).
  void DestroyFrame();
  void HideOrMinimise();
  void ShowStatus();
  void AddSystemLog(const char* text);
  void Sleep(int ms);
  void ConnectAction(QAction* action);
  QWidget* BarOf(UINT id);
  void ToggleBar(UINT id);
  // Login and logout, and the dialogs that need a logged-in operator (MainFrmDialogs.cpp).
  BOOL OnDialogCommand(UINT id);
  void OnLogin();
  // Window message 1912 from the tree and the page libraries (the commands part).
  LRESULT OnFrameNotify(WPARAM wParam, LPARAM lParam);

  // Filled by the alarm-states part.
  void LoadContinueWarn();
  void LoadWarnClasses();
  void LoadWarnDefine();
  void ApplyStartStates();
  void OnEngineData(CVxkDataGroup* group, UINT param);
  void ReleaseWarnStates();

  vxgui::WindowBridge* m_bridge = nullptr;  // a child of the frame
  HWND m_hWnd = nullptr;
  QToolBar* m_wndToolBar = nullptr;
  QDockWidget* m_wndWorkspace = nullptr;
  QTabWidget* m_workspaceTabs = nullptr;
  QWidget* m_treeHost = nullptr;
  QDockWidget* m_wndOutput = nullptr;
  QLabel* m_companyPane = nullptr;
  QLabel* m_clockPane = nullptr;
  QMenu* m_trayMenu = nullptr;

  std::unique_ptr<IClientManage> m_pClientManage;
  UINT_PTR m_nTimer = 0;
  std::recursive_mutex m_channelLock;
  BOOL m_bExitRequested = FALSE;
  std::unique_ptr<CVxLMsg> m_pMsg;
  int m_nCurUser = 0;
  int m_nSelID = 3000;
  int m_nCurID = 3000;
  int m_nSelType = 0;
  UINT m_nViewButton = 32804;
  int m_nViewMode = 0;
  int m_nPlugPage = 1;
  BOOL m_bDevSelected = FALSE, m_bAreaSelected = FALSE, m_bRootSelected = TRUE;
  BOOL m_bLoggedIn = FALSE;
  int m_nPendingType = 0;
  std::unique_ptr<CSysTraySE> m_pTray;
  BOOL m_bServicePresent = FALSE;
  BOOL m_bQuitUnderWay = FALSE;
  CVxkDataGroup m_currentValues;
  std::unique_ptr<CVxDB> m_pDB;
  AreaArray m_areas;
  DeviceArray m_devices;
  TreePointMap m_treePoints;
  std::unordered_map<int, int> m_idType;  // device id -> type
  std::string m_strDBName;
  std::string m_strCompany;

  bool m_bDestroyed = false;
  bool m_bClosing = false;  // the close that closeEvent lets through
  std::function<void()> m_onClosed;
  std::function<void()> m_showTip;
};
