#include "PlugCore/ContextMenu.h"

#include <QWidget>

#include "VxGUI/WindowBridge.h"

namespace plugcore {

bool ForwardContextMenu(QWidget* window, HWND clicked, const QPoint& global) {
  QWidget* parent = window ? window->parentWidget() : nullptr;
  auto* bridge = parent ? parent->findChild<vxgui::WindowBridge*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
  HWND view = bridge ? bridge->Handle() : nullptr;
  if (!view) return false;
  const LPARAM pos =
      static_cast<LPARAM>((static_cast<DWORD>(global.y() & 0xFFFF) << 16) | static_cast<DWORD>(global.x() & 0xFFFF));
  return PostMessage(view, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(clicked), pos) != 0;
}

}  // namespace plugcore
