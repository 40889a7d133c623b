#include "VxGUI/VxSysTray.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstring>
#include <map>

namespace {

constexpr size_t kMaxTip = 63;

std::map<UINT, QPointer<QMenu>>& Menus() {
  static std::map<UINT, QPointer<QMenu>> menus;
  return menus;
}
QPointer<QWidget>& MainWindowSlot() {
  static QPointer<QWidget> w;
  return w;
}
std::function<std::unique_ptr<CTrayBackend>()>& Factory() {
  static std::function<std::unique_ptr<CTrayBackend>()> f;
  return f;
}

QWidget* MainWindow() {
  if (MainWindowSlot()) return MainWindowSlot();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(w)) return w;
  return nullptr;
}

// A tooltip of 64 characters or more is not taken.
QString TipText(const char* tip) {
  if (!tip || std::strlen(tip) > kMaxTip) return {};
  return QString::fromUtf8(tip);
}

class QtTrayBackend : public CTrayBackend {
 public:
  QtTrayBackend() {
    QObject::connect(&icon_, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason r) {
      if (!onClick) return;
      switch (r) {
        case QSystemTrayIcon::Context: onClick(Click::Context); break;
        case QSystemTrayIcon::Trigger: onClick(Click::Trigger); break;
        case QSystemTrayIcon::DoubleClick: onClick(Click::DoubleClick); break;
        case QSystemTrayIcon::MiddleClick: onClick(Click::Middle); break;
        default: break;
      }
    });
  }
  bool Available() override { return QSystemTrayIcon::isSystemTrayAvailable(); }
  bool Show(const QIcon& icon, const QString& tip) override {
    icon_.setIcon(icon);
    icon_.setToolTip(tip);
    icon_.show();
    return icon_.isVisible();
  }
  void Hide() override { icon_.hide(); }

 private:
  QSystemTrayIcon icon_;
};

}  // namespace

CVxSysTray::CVxSysTray() : m_clock([] { return std::chrono::steady_clock::now(); }) {}

CVxSysTray::CVxSysTray(const char* tip, HICON icon, UINT id) : CVxSysTray() { Create(tip, icon, id); }

CVxSysTray::~CVxSysTray() {
  StopAnimation();
  if (m_backend && m_bAdded && !m_bHidden) m_backend->Hide();
}

void CVxSysTray::SetBackendFactory(std::function<std::unique_ptr<CTrayBackend>()> factory) {
  Factory() = std::move(factory);
}
void CVxSysTray::RegisterMenu(UINT id, QMenu* menu) { Menus()[id] = menu; }
QMenu* CVxSysTray::RegisteredMenu(UINT id) {
  auto it = Menus().find(id);
  return it == Menus().end() ? nullptr : it->second.data();
}
void CVxSysTray::SetMainWindow(QWidget* window) { MainWindowSlot() = window; }
void CVxSysTray::SetClock(Clock clock) { m_clock = std::move(clock); }

int CVxSysTray::Create(const char* tip, HICON icon, UINT id) {
  if (!m_backend) {
    m_backend = Factory() ? Factory()() : std::make_unique<QtTrayBackend>();
    m_backend->onClick = [this](CTrayBackend::Click c) { OnClick(c); };
  }
  m_nID = id;
  m_icon = icon ? *icon : QIcon();
  m_tip = TipText(tip);
  // Without a notification area (a server, an offscreen session) the icon is refused
  // and callers go on without it.
  if (!m_backend->Available()) return 0;
  m_bAdded = m_backend->Show(m_icon, m_tip);
  m_bHidden = false;
  return m_bAdded ? 1 : 0;
}

void CVxSysTray::ShowIcon() {
  if (!m_backend) return;
  if (!m_backend->Show(m_icon, m_tip)) {
    m_backend->Hide();
    m_bAdded = m_backend->Show(m_icon, m_tip);
  } else {
    m_bAdded = true;
  }
  m_bHidden = false;
}

void CVxSysTray::HideIcon() {
  if (!m_backend || !m_bAdded || m_bHidden) return;
  m_backend->Hide();
  m_bHidden = true;
}

int CVxSysTray::SetIcon(HICON icon) {
  if (!m_bAdded) return 0;
  m_icon = icon ? *icon : QIcon();
  return m_bHidden ? 1 : (m_backend->Show(m_icon, m_tip) ? 1 : 0);
}

int CVxSysTray::SetToolTip(const char* tip) {
  if (!tip || !m_bAdded) return 0;
  m_tip = TipText(tip);
  return m_bHidden ? 1 : (m_backend->Show(m_icon, m_tip) ? 1 : 0);
}

int CVxSysTray::SetMenu(UINT id) {
  if (!m_bAdded) return 0;
  m_nID = id;
  return 1;
}

int CVxSysTray::SetIconList(HICON icon) {
  m_icons.push_back(icon ? *icon : QIcon());
  return static_cast<int>(m_icons.size()) - 1;
}

int CVxSysTray::Animate(UINT elapseMs, int seconds) {
  if (!m_backend) return 0;  // the timer belongs to the icon's window, made by Create
  StopAnimation();
  m_start = m_clock();
  m_nSeconds = seconds;
  m_timer = std::make_unique<QTimer>();
  QObject::connect(m_timer.get(), &QTimer::timeout, [this] { OnTimer(); });
  m_timer->start(static_cast<int>(elapseMs));
  return 1;
}

int CVxSysTray::StopAnimation() {
  if (!m_backend) return -1;
  if (!m_timer) return 0;
  m_timer.reset();
  return 1;
}

bool CVxSysTray::IsAnimating() const { return m_timer != nullptr; }

void CVxSysTray::OnTimer() {
  if (!m_timer) return;
  auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(m_clock() - m_start).count();
  if (m_nSeconds > 0 && elapsed > m_nSeconds) {
    StopAnimation();  // the icon stays as it is
    return;
  }
  if (m_icons.empty()) return;
  m_nIcon = (m_nIcon + 1) % static_cast<int>(m_icons.size());
  m_icon = m_icons[static_cast<size_t>(m_nIcon)];
  if (m_bAdded && !m_bHidden) m_backend->Show(m_icon, m_tip);
}

QMenu* CVxSysTray::PopupMenu() const {
  auto it = Menus().find(m_nID);
  if (it == Menus().end() || !it->second) return nullptr;
  for (QAction* a : it->second->actions())
    if (a->menu()) return a->menu();
  return nullptr;
}

void CVxSysTray::OnClick(CTrayBackend::Click click) {
  if (!MainWindow()) return;  // no main window: the event is ignored
  QPoint cursor = QCursor::pos();
  switch (click) {
    case CTrayBackend::Click::Context: OnRButtonUp(m_nID, cursor); break;
    case CTrayBackend::Click::Trigger: OnLButtonUp(m_nID, cursor); break;
    case CTrayBackend::Click::DoubleClick: OnLButtonDblClk(m_nID, cursor); break;
    case CTrayBackend::Click::Middle: OnMButtonUp(m_nID, cursor); break;
  }
}

void CVxSysTray::OnLButtonDown(UINT, QPoint) {}
void CVxSysTray::OnRButtonDown(UINT, QPoint) {}
void CVxSysTray::OnMButtonDown(UINT, QPoint) {}
void CVxSysTray::OnLButtonUp(UINT, QPoint) {}
void CVxSysTray::OnMButtonUp(UINT, QPoint) {}
void CVxSysTray::OnRButtonDblClk(UINT, QPoint) {}
void CVxSysTray::OnMButtonDblClk(UINT, QPoint) {}
void CVxSysTray::OnMouseMove(UINT, QPoint) {}

void CVxSysTray::OnRButtonUp(UINT, QPoint cursor) {
  QWidget* main = MainWindow();
  QMenu* menu = PopupMenu();
  if (!main || !main->isEnabled() || !menu) return;
  main->activateWindow();
  menu->popup(cursor);
}

void CVxSysTray::OnLButtonDblClk(UINT, QPoint) {
  QWidget* main = MainWindow();
  QMenu* menu = PopupMenu();
  if (!main || !main->isEnabled() || !menu || menu->actions().isEmpty()) return;
  // The first command of the pop-up, as the menu would run it.
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) {
      a->trigger();
      return;
    }
}
