#include "VxGUI/MainWindow.h"

#include <QPointer>
#include <QWidget>

#include "VxGUI/VxSysTray.h"

namespace vxgui {
namespace {

struct Slot {
  QPointer<QWidget> window;
  HWND handle = nullptr;
};

Slot& Main() {
  static Slot slot;
  return slot;
}

}  // namespace

void SetMainWindow(QWidget* window, HWND handle) {
  Main().window = window;
  Main().handle = window ? handle : nullptr;
  CVxSysTray::SetMainWindow(window);
}

QWidget* MainWindow() { return Main().window; }

HWND MainWindowHandle() {
  if (!Main().window || !IsWindow(Main().handle)) return nullptr;
  return Main().handle;
}

}  // namespace vxgui
