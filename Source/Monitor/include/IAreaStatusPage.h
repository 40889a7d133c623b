// The area status page of the device management library as the monitor's view drives
// it. Deleting the page deletes its widget.
#pragma once

#include "MonitorRecords.h"

class CVxDB;
class QWidget;

class IAreaStatusPage {
 public:
  virtual ~IAreaStatusPage() = default;
  virtual QWidget* Widget() = 0;
  // The frame's connection (not owned).
  virtual void SetDB(CVxDB* pDB) = 0;
  // Keeps the pointers: the page reads (and changes) the frame's records live.
  virtual void SetInfo(int nCurID, AreaArray* pAreas, DeviceArray* pDevices, TreePointMap* pPoints) = 0;
  // nID 3000 all devices, above 3000 an area; with 5 it reloads before showing.
  virtual void ShowDlgWindow(int nID, int nCmdShow, int nUserID) = 0;
  virtual void ChaneUserID(int nUserID) = 0;
  virtual void UpdateItem(int nDevID, int nState) = 0;
  // nOp 1 add device, 2 modify device, 3 delete device, 4 add area, 5 modify area,
  // 6 delete area.
  virtual void ManagerAreaORDev(int nID, int nOp) = 0;
};

// The library's factory (the page's widget a hidden child of parent); null when the
// library is not there.
extern "C" IAreaStatusPage* CreateAreaStatusPage(QWidget* parent);
