// Test support for Qt tests (header only: the test support library has no Qt).
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace wtest {

// Runs Qt's event loop until `cond` holds or `timeoutMs` passes.
inline bool SpinUntil(const std::function<bool()>& cond, int timeoutMs = 10000) {
  QElapsedTimer t;
  t.start();
  while (!cond()) {
    if (t.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

}  // namespace wtest
