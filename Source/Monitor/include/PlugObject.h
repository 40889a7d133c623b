// The one interface between the monitor and its device plug-ins. Plug-ins are built
// apart from the monitor, so the operations keep their slot order and the value group
// of SetData goes by value (the plug-in gets its own copy).
#pragma once

#include "VxData.h"
#include "VxPlatform/WinTypes.h"

class QWidget;

class CPlugObject {
 public:
  // Creates the plug-in's pages as hidden children of pParent for device type
  // nTypeID; FALSE: the plug-in is unusable.
  virtual BOOL Init(QWidget* pParent, int nTypeID) = 0;
  // Places the pages at the parent's top left: its width, its height less 24.
  virtual void Resize() = 0;
  // Only for the plug-in's own type: nCmdShow 5 shows device nDevID on page nView
  // (1 status, 2 curve, 3 list, 4 information, 5 environment) for user nUserID;
  // nCmdShow 0 hides the pages.
  virtual void Show(int nTypeID, int nUserID, int nDevID, int nView, int nCmdShow) = 0;
  // nReason -2: the device's settings changed; -1: the device was deleted.
  virtual void OnDeviceChange(int nDevID, int nReason) = 0;
  // Gives back one reference; the last one ends the object.
  virtual void Release() = 0;
  // The status page, null when there is none. The host sends its messages (9094,
  // 9104, 9114) to the HWND of the page's vxgui::WindowBridge child.
  virtual QWidget* GetStatusWnd() = 0;
  // The current values the frame fetched at start.
  virtual void SetData(CVxkDataGroup group) = 0;

 protected:
  // Nobody deletes an object through this interface: Release is the only end.
  ~CPlugObject() = default;
};

// The one export of a plug-in library: stores a new reference (null when none could
// be made) and returns nonzero when it made one.
extern "C" int CreatePlugObject(CPlugObject** ppObj);
using PFN_CreatePlugObject = int (*)(CPlugObject**);
