#include "WarnLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "VxAPI.h"

namespace warnsrv {

namespace {
std::atomic<int> g_nConsole{0};
}

void WarnWatch(int level, const char* format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  InitWatch(kModule, level);
  Watch("%s", text);
}

void Console(const char* format, ...) {
  if (!g_nConsole) return;
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
}

void SetConsole(int on) { g_nConsole = on; }

void MessageBoxLine(const char* text) {
  WarnWatch(WATCH_ERROR, "%s", text);
  std::fprintf(stderr, "%s: %s\n", kModule, text);
}

}  // namespace warnsrv
