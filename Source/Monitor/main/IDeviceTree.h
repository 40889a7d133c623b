// What the frame asks of the device tree. Null until the plug-in host builds the tree;
// the frame then leaves out every call to it.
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
