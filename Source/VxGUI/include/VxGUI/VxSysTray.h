// A notification-area icon with a tooltip whose mouse events become virtual handlers.
// By default a right click pops up the first sub-menu of the menu registered under the
// icon's id and a left double click triggers that sub-menu's first command.
//
// Qt reports tray activations, not raw mouse events: a context-menu request arrives as
// OnRButtonUp, a click as OnLButtonUp, a double click as OnLButtonDblClk and a middle
// click as OnMButtonUp. The other handlers exist for subclasses but are never called.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "VxPlatform/WinTypes.h"

class QMenu;
class QTimer;
class QWidget;

typedef const QIcon* HICON;

// What the icon needs of the desktop; the real one is a QSystemTrayIcon, tests use
// their own.
class CTrayBackend {
 public:
  enum class Click { Context, Trigger, DoubleClick, Middle };
  virtual ~CTrayBackend() = default;
  virtual bool Available() = 0;
  // Shows (or refreshes) the icon; false when the desktop refused it.
  virtual bool Show(const QIcon& icon, const QString& tip) = 0;
  virtual void Hide() = 0;
  std::function<void(Click)> onClick;
};

class CVxSysTray {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  CVxSysTray();
  CVxSysTray(const char* tip, HICON icon, UINT id);
  virtual ~CVxSysTray();
  CVxSysTray(const CVxSysTray&) = delete;
  CVxSysTray& operator=(const CVxSysTray&) = delete;

  virtual void OnLButtonDown(UINT id, QPoint cursor);
  virtual void OnRButtonDown(UINT id, QPoint cursor);
  virtual void OnMButtonDown(UINT id, QPoint cursor);
  virtual void OnLButtonUp(UINT id, QPoint cursor);
  virtual void OnRButtonUp(UINT id, QPoint cursor);
  virtual void OnMButtonUp(UINT id, QPoint cursor);
  virtual void OnLButtonDblClk(UINT id, QPoint cursor);
  virtual void OnRButtonDblClk(UINT id, QPoint cursor);
  virtual void OnMButtonDblClk(UINT id, QPoint cursor);
  virtual void OnMouseMove(UINT id, QPoint cursor);

  // 1 when the desktop accepted the icon; 0 without a notification area.
  int Create(const char* tip, HICON icon, UINT id);
  void ShowIcon();
  void HideIcon();
  int SetIcon(HICON icon);
  int SetToolTip(const char* tip);
  int SetMenu(UINT id);
  int SetIconList(HICON icon);
  // Both need the window that Create makes: without it Animate returns 0 and
  // StopAnimation -1; else StopAnimation is 1 when it stopped a running animation.
  int Animate(UINT elapseMs, int seconds);
  int StopAnimation();

  // The menus the handlers pop up, by id: the menu's first sub-menu is the pop-up,
  // and an action's data() is its command id.
  static void RegisterMenu(UINT id, QMenu* menu);
  // The menu registered under `id`, null when none (or it is gone).
  static QMenu* RegisteredMenu(UINT id);
  // The window that owns the menus (null: the application's first top-level
  // main window). A disabled owner (a modal dialog is open) gets no menu.
  static void SetMainWindow(QWidget* window);
  // Tests: a back-end and a clock in place of the desktop's.
  static void SetBackendFactory(std::function<std::unique_ptr<CTrayBackend>()> factory);
  void SetClock(Clock clock);

  QString ToolTip() const { return m_tip; }
  bool IsHidden() const { return m_bHidden; }
  bool IsAnimating() const;
  int CurrentIconIndex() const { return m_nIcon; }
  // One animation tick (the timer calls it).
  void OnTimer();

 private:
  void OnClick(CTrayBackend::Click click);
  QMenu* PopupMenu() const;

  std::unique_ptr<CTrayBackend> m_backend;
  std::unique_ptr<QTimer> m_timer;
  UINT m_nID = 0;
  QIcon m_icon;
  QString m_tip;
  bool m_bAdded = false;
  bool m_bHidden = false;
  std::vector<QIcon> m_icons;
  int m_nIcon = 0;
  std::chrono::steady_clock::time_point m_start;
  int m_nSeconds = 0;
  Clock m_clock;
};
