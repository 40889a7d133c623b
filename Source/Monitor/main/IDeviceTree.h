// What the frame asks of the device tree and of the view. Both are null until the
// plug-in host builds them; the frame then leaves out every call to them.
#pragma once

#include <string>

class IDeviceTree {
 public:
  virtual ~IDeviceTree() = default;
  // nCmd 0 add (nParentOrState the parent), 1 modify, 2 delete, 11 the device's alarm
  // state (nParentOrState the state code, nLevel the alarm level, strText its texts).
  virtual void UpdateTreeItem(int nParentOrState, int nCmd, int nID, int nLevel, const std::string& strText) = 0;
  // nID when the item exists and is now selected, else 0.
  virtual int SelectItemByID(int nID) = 0;
  // Editing commands of the context menu: enabled for a user id of 1 or more.
  virtual void EnableMenus(int nUserID) = 0;
};

class IMonitorView {
 public:
  virtual ~IMonitorView() = default;
  virtual void ShowDevView(int nSelID, int nMode, int nUserID, int nTypeID, int nView) = 0;
  virtual void ChangeUserID(int nUserID) = 0;
  // nChange 0 a device added or changed, 2 deleted.
  virtual void NotifyPlugDevice(int nDevID, int nTypeID, int nChange) = 0;
  // A device's new alarm level for the area status page.
  virtual void UpdateStatusItem(int nDevID, int nState) = 0;
};
