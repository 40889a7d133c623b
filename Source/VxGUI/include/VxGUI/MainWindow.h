// The program's main window, for code that must reach it without a pointer of its own:
// message boxes take it as their owner, and libraries send it window messages (1912,
// WM_COMMAND) through its bridge handle.
#pragma once

#include "VxPlatform/Window.h"

class QWidget;

namespace vxgui {

// Sets (or with null clears) the main window and its bridge handle; the tray icon's
// menus belong to it as well.
void SetMainWindow(QWidget* window, HWND handle);
// Null when none was set or it is gone.
QWidget* MainWindow();
// Null when no main window is set or its handle is gone.
HWND MainWindowHandle();

}  // namespace vxgui
