// The monitor's tray icon: a right click pops up tray menu 160, whose commands go to
// the main window's command dispatch.
#pragma once

#include "VxGUI/VxSysTray.h"

class CSysTraySE : public CVxSysTray {
 public:
  void OnRButtonUp(UINT nID, QPoint pt) override;
};
