// Message windows in Qt programs. The GUI thread sleeps in Qt's event loop, not in the
// message loop of the platform layer, so its message windows are pumped from Qt: sent
// and posted messages and timers of windows the GUI thread owns are handled as Qt
// events on that thread.
#pragma once

#include <QObject>

#include "VxPlatform/Window.h"

class QWidget;

namespace vxgui {

// Lets Qt's event loop pump the calling thread's message windows. Call it on the GUI
// thread after creating the application; the pump goes with the application object.
// False when there is no application or this is not its thread.
bool InstallMessagePump();

// Gives a widget a window handle: messages sent or posted to Handle() are handled by
// `proc` on the widget's thread. A child of the widget, so the handle lives as long as
// the widget (or until the bridge is deleted). The window title follows the widget's,
// so FindWindow finds the widget by it. Create it on the GUI thread. The procedure gets
// no WM_DESTROY: by the time the handle goes, the widget is being torn down.
// It has a meta-object of its own, so findChild<WindowBridge*> finds the bridge and no
// other child of the widget.
class WindowBridge : public QObject {
  Q_OBJECT

 public:
  WindowBridge(QWidget* widget, vxp::WindowProc proc, const char* className = nullptr);
  ~WindowBridge() override;
  WindowBridge(const WindowBridge&) = delete;
  WindowBridge& operator=(const WindowBridge&) = delete;

  HWND Handle() const { return hwnd_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  HWND hwnd_ = nullptr;
  bool closing_ = false;
};

}  // namespace vxgui
