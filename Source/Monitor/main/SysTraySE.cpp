#include "SysTraySE.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "VxGUI/MainWindow.h"
#include "VxTranslate/TranslateWindow.h"

namespace {

QMenu* Popup(QMenu* menu) {
  if (!menu) return nullptr;
  for (QAction* a : menu->actions())
    if (a->menu()) return a->menu();
  return nullptr;
}

}  // namespace

void CSysTraySE::OnRButtonUp(UINT nID, QPoint pt) {
  QWidget* main = vxgui::MainWindow();
  // A modal dialog of the monitor is open: its owner takes no commands now.
  if (!main || !main->isEnabled() || QApplication::activeModalWidget()) return;
  QMenu* popup = Popup(RegisteredMenu(nID));
  if (!popup) return;
  TranslateMenu(popup);
  main->activateWindow();
  popup->popup(pt);
}
