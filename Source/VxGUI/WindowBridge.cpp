#include "VxGUI/WindowBridge.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <atomic>

namespace vxgui {
namespace {

// Messages handled per turn, so a flood of messages cannot starve Qt's own events.
constexpr int kBatch = 64;

class MessagePump : public QObject {
 public:
  explicit MessagePump(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { Drain(); });
    // Called from any thread, under the queue's lock.
    vxp::SetMessageNotifier([this] {
      if (!scheduled_.exchange(true)) QMetaObject::invokeMethod(this, [this] { Drain(); }, Qt::QueuedConnection);
    });
  }
  // The notifier goes first: once it is removed no thread can post to this object.
  ~MessagePump() override { vxp::SetMessageNotifier(nullptr); }

 private:
  void Drain() {
    scheduled_ = false;
    MSG msg;
    for (int n = 0; n < kBatch; ++n) {
      if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ArmTimer();
        return;
      }
      if (msg.message == WM_QUIT)
        QCoreApplication::exit(static_cast<int>(msg.wParam));
      else
        DispatchMessage(&msg);
    }
    if (!scheduled_.exchange(true)) QMetaObject::invokeMethod(this, [this] { Drain(); }, Qt::QueuedConnection);
    ArmTimer();
  }

  void ArmTimer() {
    auto due = vxp::NextTimerDue();
    if (!due) {
      timer_.stop();
      return;
    }
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - std::chrono::steady_clock::now());
    timer_.start(static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0)));
  }

  QTimer timer_;
  std::atomic<bool> scheduled_{false};
};

thread_local QPointer<MessagePump> tPump;

}  // namespace

bool InstallMessagePump() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || app->thread() != QThread::currentThread()) return false;
  if (!tPump) tPump = new MessagePump(app);
  return true;
}

WindowBridge::WindowBridge(QWidget* widget, vxp::WindowProc proc, const char* className) : QObject(widget) {
  InstallMessagePump();
  hwnd_ = vxp::CreateMessageWindow(className, widget->windowTitle().toUtf8().constData(),
                                   [this, proc = std::move(proc)](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
                                     return closing_ || !proc ? 0 : proc(h, msg, w, l);
                                   });
  widget->installEventFilter(this);
}

WindowBridge::~WindowBridge() {
  // A bridge usually goes with its widget, whose own parts are gone by now: the
  // procedure must not see the handle's WM_DESTROY.
  closing_ = true;
  DestroyWindow(hwnd_);
}

bool WindowBridge::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::WindowTitleChange)
    if (auto* w = qobject_cast<QWidget*>(watched)) SetWindowText(hwnd_, w->windowTitle().toUtf8().constData());
  return false;
}

}  // namespace vxgui
