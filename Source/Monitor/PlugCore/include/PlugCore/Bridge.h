// The window handle of a widget's bridge. WindowBridge has no meta-object of its own,
// so findChild<WindowBridge*> would take any child: look for it by its real type.
#pragma once

#include <QWidget>

#include "VxGUI/WindowBridge.h"

namespace plugcore {

inline HWND BridgeHandle(const QObject* widget) {
  if (!widget) return nullptr;
  for (QObject* child : widget->children())
    if (auto* bridge = dynamic_cast<vxgui::WindowBridge*>(child)) return bridge->Handle();
  return nullptr;
}

}  // namespace plugcore
