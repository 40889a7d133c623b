// Test support for Qt tests (header only: the test support library has no Qt).
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace wtest {

// Runs Qt's event loop until `cond` holds or `timeoutMs` passes. The loop runs at least
// once: a thread held off the processor past the timeout still handles what was posted.
inline bool SpinUntil(const std::function<bool()>& cond, int timeoutMs = 10000) {
  QElapsedTimer t;
  t.start();
  while (!cond()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    if (t.elapsed() > timeoutMs) return cond();
  }
  return true;
}

}  // namespace wtest
