// The history record and history event pages of the records library as the monitor's
// view drives them. Deleting a page deletes its widget.
#pragma once

#include "MonitorRecords.h"

class CVxDB;
class QWidget;

// What the two pages share.
class IRecordPage {
 public:
  virtual ~IRecordPage() = default;
  virtual QWidget* Widget() = 0;
  virtual void SetDB(CVxDB* pDB) = 0;
  virtual void SetInfo(int nCurID, AreaArray* pAreas, DeviceArray* pDevices) = 0;
  // nID below 3000 a device, 3000 all devices, above 3000 an area.
  virtual void ShowDlgWindow(int nID, int nCmdShow, int nUserID) = 0;
  virtual void ChangUserID(int nUserID) = 0;
  virtual void DataPrint() = 0;
};

class IHistoryPage : public IRecordPage {};
class IHisEventPage : public IRecordPage {};

// The library's factories (the widget a hidden child of parent); null when the
// library is not there.
extern "C" IHistoryPage* CreateHistoryPage(QWidget* parent);
extern "C" IHisEventPage* CreateHisEventPage(QWidget* parent);
