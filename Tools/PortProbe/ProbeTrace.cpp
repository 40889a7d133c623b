#include "ProbeTrace.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "VxSettings/WriteTrace.h"
#include "VxTrace/VxTrace.h"

namespace probe {

namespace {

std::mutex g_observerLock;
std::function<void(int, const std::string&)> g_observer;

}  // namespace

int ProbeTrace(int bit, const char* format, ...) {
  // The probe's lines are stamped to the millisecond: its exchanges are that fast.
  static const bool stamped = (CVxTrace::SetMillisecondStamps(true), true);
  (void)stamped;
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  {
    std::lock_guard<std::mutex> l(g_observerLock);
    if (g_observer) g_observer(bit, text);
  }
  return WriteTrace(bit, "%s", text);
}

void SetTraceObserver(std::function<void(int, const std::string&)> observer) {
  std::lock_guard<std::mutex> l(g_observerLock);
  g_observer = std::move(observer);
}

}  // namespace probe
