#include "VxGUI/EndOfSession.h"

#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>

namespace vxgui {
namespace {
// The write end of the signal pipe (-1: none).
volatile sig_atomic_t gSignalFd = -1;

void OnSignal(int signo) {
  if (gSignalFd >= 0) {
    char c = static_cast<char>(signo);
    [[maybe_unused]] ssize_t n = write(gSignalFd, &c, 1);
  }
}
}  // namespace

struct CEndOfSession::Impl {
  int pipe[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier;
  QMetaObject::Connection commit;
};

CEndOfSession::CEndOfSession(std::function<void()> onEnd) : m_pImpl(std::make_unique<Impl>()) {
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    m_pImpl->commit = QObject::connect(gui, &QGuiApplication::commitDataRequest, gui, [onEnd](QSessionManager&) { onEnd(); });
  // Only one object of a process can own the signals.
  if (gSignalFd >= 0 || pipe2(m_pImpl->pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  m_pImpl->notifier = std::make_unique<QSocketNotifier>(m_pImpl->pipe[0], QSocketNotifier::Read);
  int readFd = m_pImpl->pipe[0];
  QObject::connect(m_pImpl->notifier.get(), &QSocketNotifier::activated, m_pImpl->notifier.get(), [readFd, onEnd] {
    char buf[16];
    while (read(readFd, buf, sizeof buf) > 0) {
    }
    onEnd();
  });
  gSignalFd = m_pImpl->pipe[1];
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
}

CEndOfSession::~CEndOfSession() {
  QObject::disconnect(m_pImpl->commit);
  if (m_pImpl->notifier) {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    gSignalFd = -1;
    m_pImpl->notifier.reset();
    close(m_pImpl->pipe[0]);
    close(m_pImpl->pipe[1]);
  }
}

}  // namespace vxgui
