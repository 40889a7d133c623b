// The current alarms of every device in four sortable lists: all devices with alarms,
// and one list per alarm class 4, 3 and 2. One row per device, newest on top, coloured
// by its class; a right click offers the device's status chart and history events.
#pragma once

#include <QWidget>
#include <array>
#include <memory>
#include <mutex>
#include <string>

#include "MonitorRecords.h"
#include "VxGUI/Color.h"
#include "VxPlatform/WinTypes.h"

class CColumnSortList;
class CVxDB;
class QMenu;

class CInfoDlg : public QWidget {
 public:
  static constexpr int kMaxDevice = 3000;
  explicit CInfoDlg(QWidget* parent = nullptr);
  ~CInfoDlg() override;

  void SetSource(DeviceArray* pDevices, CVxDB* pDB);
  void UpdateDevice(int nDevID, int nWdID, int nLevel, const std::string& strTexts, const std::string& strTime);
  void RemoveDevice(int nDevID);
  // nCmd 2 (deleted) or 5 removes the device's rows; anything else does nothing.
  void OnDeviceNotify(int nDevID, int nTypeID, int nCmd);
  // 0 all, 1 class 4, 2 class 3, 3 class 2; any other index hides all four.
  void ShowList(int nIndex);
  int ShownList() const { return m_nShown; }

  // The list of an index (0..3) and of a class (2..4, else null).
  CColumnSortList* List(int nIndex) const;
  CColumnSortList* ClassList(int nClass) const;
  // -1 when the device has no class row.
  int DeviceClass(int nDevID) const;

  // Sub-menu 1 of menu 162 for the visible list; null when that list is empty.
  std::unique_ptr<QMenu> MakeContextMenu();
  // A context command: sent to the main window with the selected row's device.
  void OnCommand(UINT nID);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  static int FindRow(CColumnSortList* list, int nDevID, bool last);
  COLORREF ClassColor(int nLevel);
  void AddClassRow(int nClass, const std::string& name, const std::string& code, const std::string& time,
                   const std::string& text, DWORD data, COLORREF color);
  CColumnSortList* VisibleList() const;

  // Index order: all (1001), class 4 (1002), class 3 (1000), class 2 (1003).
  std::array<CColumnSortList*, 4> m_lists{};
  int m_nShown = 0;
  DeviceArray* m_pDevices = nullptr;
  CVxDB* m_pDB = nullptr;
  std::array<int, kMaxDevice> m_nClass;
  std::mutex m_lock;  // the hand-over of the two pointers
};
