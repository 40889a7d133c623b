// What the frame asks of the view. Null until the plug-in host builds the view; the
// frame then leaves out every call to it.
#pragma once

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
