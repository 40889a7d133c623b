// The area status page of the device management library: the devices of one area (or
// of all) with a blinking state picture, counts by type in a painted header band, an
// alarm tooltip, and a context menu that opens a device's pages, history and events,
// runs telnet, ping or a browser on its address and manages devices.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <array>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "IAreaStatusPage.h"
#include "VxPlatform/Window.h"
#include "WtxPageKit/SendNotice.h"

class CPPToolTip;
class QAbstractItemView;
class QListView;
class QMenu;
class QStackedWidget;
class QStandardItemModel;
class QTimer;
class QTreeView;
namespace vxgui {
class WindowBridge;
}

class CAreaStatusDlg : public QWidget, public IAreaStatusPage {
 public:
  enum : int { IDD = 21000, IDC_LIST = 21000, IDR_MENU = 21002, IDI_INITIAL = 13003, IDB_MISSING = 179 };
  // Commands of menu 21002.
  enum : UINT {
    ID_LARGE_ICONS = 32771,
    ID_SMALL_ICONS = 32772,
    ID_LIST = 32773,
    ID_DETAILS = 32774,
    ID_OPEN = 32776,
    ID_TELNET = 32777,
    ID_HISTORY_EVENT = 32778,
    ID_HISTORY_RECORD = 32779,
    ID_ADD_DEVICE = 32780,
    ID_EDIT_DEVICE = 32781,
    ID_DELETE_DEVICE = 32782,
    ID_WEB = 32783,
    ID_PING = 32784,
  };
  enum : UINT { kBlinkTimer = 1 };
  static constexpr int kAllDevices = 3000;

  explicit CAreaStatusDlg(QWidget* pParent = nullptr);
  ~CAreaStatusDlg() override;

  // IAreaStatusPage
  QWidget* Widget() override { return this; }
  void SetDB(CVxDB* pDB) override { m_pDB = pDB; }
  // The last call before the page is used: the first one initialises it.
  void SetInfo(int nCurID, AreaArray* pAreas, DeviceArray* pDevices, TreePointMap* pPoints) override;
  void ShowDlgWindow(int nID, int nCmdShow, int nUserID) override;
  void ChaneUserID(int nUserID) override;
  void UpdateItem(int nDevID, int nState) override;
  // The area and device management operations.
  void ManagerAreaORDev(int nID, int nOp) override;
  // nMode 0 add, 1 edit, 2 delete a device; nSel its list row or -1. 1 when done.
  int DevPro(int nMode, int nDevID, int nAreaID, int nSel);
  int DeleteDev(int nDevID, int nAreaID, int nTypeID);
  // nMode 0 add, 1 edit, 2 delete an area.
  int ProcessArea(int nMode, int nAreaID);
  void OperAreaAdd(int nAreaID, const std::string& strName, const std::string& strMemo);
  // nMode 0 stores the signal set, 1 deletes the device's signal rows.
  void DBOperateSginal(int nDevID, int nTypeID, int nMode, const SignalArray* pSignals);
  DWORD UsedSignalMask() const { return m_dwUsedSignal; }

  // Deletes the message engine inside the engine lock and stops the page.
  virtual BOOL DestroyWindow();
  // Esc and Enter never close the page.
  virtual void OnCancel() {}
  void OnOk() {}

  BOOL OnInitDialog();
  // Refills the list from the device array for the current id.
  void InitData();
  // Appends the row of one device read from the database; false when none was read.
  bool ShowDevInfo(int nDevID, int nImage);
  // Puts "-->" and the area's name in front of the path text.
  void FindAreaName(int nAreaID, BOOL bReset);
  void OnTimer(UINT nIDEvent);
  void OnContextMenu(QPoint screenPos);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  void OnClickList();
  void OnDblclkList();
  // The tooltip's text for the item at `at` of `view` (its viewport's coordinates), and
  // where the tip goes; empty: none.
  std::string OnToolTipNotify(QAbstractItemView* view, QPoint at, QPoint* where) const;

  // The picture class of an alarm level: 2 and 3 → 2, 4 → 4, -2 → 1, else 0.
  static int PictureOf(int nLevel);
  // The two lines of the header band: the title with the path, and the counts.
  std::string TitleText() const;
  std::string CountText() const;

  // What the page works with, for its tests.
  HWND Handle() const { return m_hWnd; }
  QStandardItemModel* Model() const { return m_pModel; }
  QListView* IconView() const { return m_pIconView; }
  QTreeView* DetailView() const { return m_pDetailView; }
  // The view the list shows now.
  QAbstractItemView* CurrentView() const;
  QMenu* SubMenu(int n) const { return n >= 0 && n < int(m_pSubMenus.size()) ? m_pSubMenus[size_t(n)] : nullptr; }
  const QPixmap& Picture(int index, bool large) const { return (large ? m_large : m_small)[size_t(index)]; }
  QTimer* BlinkTimer() const { return m_pBlink; }
  CPPToolTip* ToolTip(int n) const { return m_pToolTips[size_t(n)]; }
  int RowOf(int nDevID) const { return nDevID >= 0 && nDevID < 4096 ? m_nRowIndex[size_t(nDevID)] : -1; }
  int PictureAt(int row) const;
  const std::unordered_map<int, int>& SignalWarnMap() const { return m_mapSignalWarn; }
  int UserID() const { return m_nUserID; }
  int CurrentID() const { return m_nCurID; }
  bool IsDirty() const { return m_bDirty; }
  CVxLMsg* Engine() const { return m_engine.engine; }

  // Starts a program (argv[0] looked up on PATH); true when it started.
  std::function<bool(const std::vector<std::string>& argv)> launch;
  // Runs the context menu at a screen point; the chosen action or null.
  std::function<QAction*(QMenu& menu, QPoint screenPos)> runMenu;
  // The local time of the tooltip.
  std::function<std::time_t()> now;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // The row texts of one device, as the row loader reads them.
  struct DevRow {
    int ab_t_id = 0, ab_id = 0;
    std::string texts[7];
  };

 private:
  void OnSize(int cx, int cy);
  void LoadPictures();
  void BuildMenu();
  void StartEngine();
  void FillSignalWarnMap();
  // Reads the rows of the devices matching `where`; nothing when the query failed.
  std::vector<DevRow> ReadRows(const std::string& where, bool* failed);
  void AppendRow(const DevRow& row, int nImage);
  // The refill's rows, while the model is being reset.
  void FillRows();
  void SetPicture(int row, int nImage);
  void SetViewMode(UINT id);
  void SendToMain(UINT message, WPARAM wParam, LPARAM lParam);
  // The selected row and its item data (0 when none).
  int SelectedRow(DWORD* data) const;
  void RunOnAddress(UINT id, int row);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Management steps (DevManage.cpp).
  int EditDevice(int nMode, int nDevID, int nAreaID, int nSel);
  int RemoveDevice(int nDevID, int nAreaID, int nSel);
  // Takes row `row` out of the list, the row index and the counts of a device of `type`.
  void RemoveRow(int row, int type);
  void AddLog(int nObjectID, const char* operation, const std::string& name);

  CVxDB* m_pDB = nullptr;
  int m_nCurID = kAllDevices;
  AreaArray* m_pAreas = nullptr;
  DeviceArray* m_pDevices = nullptr;
  TreePointMap* m_pPoints = nullptr;

  QStackedWidget* m_pList = nullptr;  // control 21000: the icon and list views, the details view
  QStandardItemModel* m_pModel = nullptr;
  QListView* m_pIconView = nullptr;
  QTreeView* m_pDetailView = nullptr;
  std::array<int, 4096> m_nRowIndex{};
  std::vector<QPixmap> m_large, m_small;
  std::vector<QIcon> m_icons;
  QMenu* m_pMenu = nullptr;
  std::vector<QMenu*> m_pSubMenus;
  BOOL m_bMenu = FALSE;
  std::array<CPPToolTip*, 2> m_pToolTips{};
  wtxkit::NoticeEngine m_engine;  // the send-only engine and the engine lock
  // Held while the list is refilled; recursive, as the frame's answer to a notice may
  // refill the page while an operation holds it.
  std::recursive_mutex m_listLock;
  std::string m_strPath;
  int m_nTotal = 0, m_nSingle = 0, m_nBattery = 0;
  int m_nUserID = 0;

 protected:
  int m_bRefilled = 0;
  DWORD m_dwUsedSignal = 0;

 private:
  // (ab_t_id << 16) | p_id → wd_id of the signal-board inputs.
  std::unordered_map<int, int> m_mapSignalWarn;
  QTimer* m_pBlink = nullptr;
  BOOL m_bInit = FALSE;
  bool m_bCreated = false;
  // A level change needs a refill: the next blink tick does it.
  bool m_bDirty = false;
  vxgui::WindowBridge* m_pBridge = nullptr;
  HWND m_hWnd = nullptr;
};
