// Right clicks on a plug-in window open the monitor view's device menu.
#pragma once

#include <QPoint>

#include "VxPlatform/Window.h"

class QWidget;

namespace plugcore {

// Posts WM_CONTEXTMENU to the message window of `window`'s parent (the view): wParam
// the handle of the clicked window, lParam the screen position `global` (x in the low
// word, y in the high word, each as 16 bits). False when the parent has no message
// window, so nobody would open a menu.
bool ForwardContextMenu(QWidget* window, HWND clicked, const QPoint& global);

}  // namespace plugcore
