// The monitor's main window. Its creation is where the monitor really starts (bars,
// database, channel and current values, the service, the client library, the tray,
// areas and devices, the companion); its window procedure decides what a close means;
// its destruction releases what the creation built. It owns the records that the
// view, the tree, the output bar and the page libraries read by pointer.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <sys/types.h>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "MonitorRecords.h"
#include "VxData.h"
#include "VxPlatform/Window.h"

class CLeftView;
class COutputBar;
class CWattloreSEView;
class CSysTraySE;
class CWarnStates;
class IDeviceTree;
class IMonitorView;
class CVxDB;
class CVxLMsg;
class IClientManage;
class ISysConfigDialog;
class CUpdateProgressDlg;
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
  // A command from a menu, the tool bar, the tray menu or WM_COMMAND: the id in the
  // low word, the notification code in the high word.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // Window message 1912 from the tree and the page libraries.
  LRESULT OnFrameNotify(WPARAM wParam, LPARAM lParam);
  // Whether the enabling rules allow the command in the present login and selection.
  bool IsCommandEnabled(UINT id) const;
  // Applies the enabling rules to the menus, the tool bar and the tray menu.
  void EnableCommands();
  // The tool bar shows the view button `nID` pressed, and only it.
  BOOL PressViewButton(UINT nID);
  // The translated tip of a command, at most 79 characters.
  std::string OnToolTipText(UINT id);
  // The bars offer no menu of their own.
  QMenu* createPopupMenu() override { return nullptr; }

  HWND Handle() const { return m_hWnd; }
  bool IsDestroyed() const { return m_bDestroyed; }
  // Called once the window is closed for good (the application ends its loop).
  void SetOnClosed(std::function<void()> onClosed) { m_onClosed = std::move(onClosed); }
  // Makes the system settings dialog (the settings library's factory by default).
  void SetSysConfigFactory(std::function<ISysConfigDialog*()> create) { m_createSysConfig = std::move(create); }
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
  bool LoggedIn() const { return m_bLoggedIn; }
  int SelectedID() const { return m_nSelID; }
  int CurrentID() const { return m_nCurID; }
  int SelectedType() const { return m_nSelType; }
  int ViewMode() const { return m_nViewMode; }
  int PlugPage() const { return m_nPlugPage; }
  UINT ViewButton() const { return m_nViewButton; }
  int PendingType() const { return m_nPendingType; }
  // 'r' root, 'a' area or 'd' device: the kind of item selected.
  char SelectedKind() const { return m_bDevSelected ? 'd' : m_bAreaSelected ? 'a' : m_bRootSelected ? 'r' : '?'; }
  QToolBar* ToolBar() const { return m_wndToolBar; }
  QMenu* TrayMenu() const { return m_trayMenu; }
  QDockWidget* NavigationBar() const { return m_wndWorkspace; }
  QDockWidget* OutputBar() const { return m_wndOutput; }
  QWidget* TreeHost() const { return m_treeHost; }
  COutputBar* OutputBarBody() const { return m_pOutputBar; }
  // The alarm and link states of the devices (created with the first use).
  CWarnStates& WarnStates();
  // The tree and the view register themselves once built; null takes them away.
  void SetDeviceTree(IDeviceTree* tree) { m_pTree = tree; }
  void SetMonitorView(IMonitorView* view) { m_pView = view; }
  IDeviceTree* DeviceTree() const { return m_pTree; }
  IMonitorView* MonitorView() const { return m_pView; }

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
  // Login and logout, and the dialogs and programs the commands open (MainFrmDialogs.cpp).
  BOOL OnDialogCommand(UINT id);
  void OnLogin();
  void CheckForUpdate();
  void OpenSavedFiles();
  // The command table (MainFrmCommands.cpp).
  BOOL DispatchCommand(UINT id, WORD code, LPARAM lParam);
  void ShowView(int nSelID, int nMode, int nTypeID, int nView);
  void SetSelection(int id);
  void SelectFromLParam(LPARAM lParam);
  void OnTreeSelect(WORD code, LPARAM lParam);
  void OnSuperior();
  void ShowRecords(UINT button, int mode, WORD code, LPARAM lParam);
  void KeepViewButtonPressed();

  // The view and the tree (MainFrmView.cpp).
  void InitialUpdateViews();
  void DestroyViews();
  CWattloreSEView* m_pMainView = nullptr;  // the central widget
  CLeftView* m_pLeftView = nullptr;        // in the navigation bar

  // Filled by the alarm-states part.
  void LoadContinueWarn();
  void LoadWarnClasses();
  void LoadWarnDefine();
  void ApplyStartStates();
  void OnEngineData(CVxkDataGroup* group, UINT param);
  void ReleaseWarnStates();
  void ShowLinkLostBox(const std::string& text, const std::string& caption);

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
  COutputBar* m_pOutputBar = nullptr;  // the output dock's body
  std::unique_ptr<CWarnStates> m_pStates;
  IDeviceTree* m_pTree = nullptr;
  IMonitorView* m_pView = nullptr;
  QPointer<QWidget> m_linkLostBox;  // open while the operator has not closed it
  std::string m_strCompany;

  bool m_bDestroyed = false;
  bool m_bClosing = false;  // the close that closeEvent lets through
  std::function<void()> m_onClosed;
  std::function<void()> m_showTip;
  std::function<ISysConfigDialog*()> m_createSysConfig;
  std::unique_ptr<CUpdateProgressDlg> m_pUpdateProgress;  // set as the scanner's display
  pid_t m_viewerPid = -1;  // the viewer of saved files this monitor started
};
