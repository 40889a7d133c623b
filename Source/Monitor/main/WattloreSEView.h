// The monitor's view: the central widget with the three record pages, the two tab bars
// and the device plug-ins of the enabled device types. The frame drives it through
// IMonitorView; it sends its commands to the main window.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "IAreaStatusPage.h"
#include "IMonitorView.h"
#include "IRecordPages.h"
#include "MonitorRecords.h"
#include "PlugObject.h"
#include "VxData.h"
#include "VxPlatform/Window.h"

class CDevTabDlg;
class CAreaTabDlg;
class CVxDB;
class QAction;
class QMenu;
namespace vxgui {
class WindowBridge;
}

struct tag_plug_item {
  int nTypeID = 0;
  CPlugObject* pObj = nullptr;
};

// What the view takes from the main frame. Without a main window or a database the
// view stays empty.
struct ViewLinks {
  HWND mainWnd = nullptr;
  CVxDB* db = nullptr;
  AreaArray* areas = nullptr;
  DeviceArray* devices = nullptr;
  TreePointMap* points = nullptr;
  const CVxkDataGroup* currentValues = nullptr;
  std::function<IAreaStatusPage*(QWidget*)> createAreaStatus = CreateAreaStatusPage;
  std::function<IHistoryPage*(QWidget*)> createHistory = CreateHistoryPage;
  std::function<IHisEventPage*(QWidget*)> createHisEvent = CreateHisEventPage;
  // Closes the start-up splash and repaints the main window.
  std::function<void()> startDone;
  // Opens a context menu at a global point; the chosen action or null.
  std::function<QAction*(QMenu*, QPoint)> execMenu;
};

// The library of a database name (a Windows file name such as "Wtx_UPS.dll"): the
// program folder, the bare name without ".dll", then ".so". Nothing for a name that
// could leave the folder (a path separator or "..") or is empty.
std::optional<std::string> PlugLibraryPath(const std::string& folder, const std::string& dllName);

class CWattloreSEView : public QWidget, public IMonitorView {
 public:
  explicit CWattloreSEView(QWidget* parent = nullptr);
  ~CWattloreSEView() override;

  // Steps of the start: bars, pages, plug-ins of t_ambrel_type.
  void OnInitialUpdate(ViewLinks links);
  BOOL LoadPlug(int nTypeID, const std::string& path);
  void ShowDevView(int nSelID, int nMode, int nUserID, int nTypeID, int nView) override;
  void ChangeUserID(int nUserID) override;
  void NotifyPlugDevice(int nDevID, int nTypeID, int nChange) override;
  void UpdateStatusItem(int nDevID, int nState) override;
  // WM_COMMAND that reaches the view: to the main window with the same parameters.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // WM_CONTEXTMENU at a global point (also posted by the plug-ins' containers).
  void OnContextMenu(QPoint global);
  // WM_DESTROY: releases the plug-ins in table order, then deletes bars and pages.
  void OnDestroy();

  HWND Handle() const { return m_hWnd; }

  CDevTabDlg* m_pDevTab = nullptr;
  CAreaTabDlg* m_pAreaTab = nullptr;
  std::unique_ptr<IAreaStatusPage> m_pAreaStatusDlg;
  std::unique_ptr<IHisEventPage> m_pHisEventDlg;
  std::unique_ptr<IHistoryPage> m_pHistoryDlg;
  QWidget* m_pCurPage = nullptr;
  int m_nCurSel = 3000;
  std::vector<tag_plug_item> m_arrPlug;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  void ShowPage(QWidget* page, IRecordPage* record, IAreaStatusPage* area, int nSelID, int nUserID);
  // The status window message to the first plug-in of the type.
  void SendToPlug(int nTypeID, UINT message);
  static void SendToStatus(CPlugObject* obj, UINT message, WPARAM wParam, LPARAM lParam);
  void LoadPlugTable();
  void LayOut();

  ViewLinks m_links;
  vxgui::WindowBridge* m_bridge = nullptr;
  HWND m_hWnd = nullptr;
  QMenu* m_menu = nullptr;  // menu 162
};
