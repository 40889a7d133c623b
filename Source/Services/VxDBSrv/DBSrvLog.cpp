#include "DBSrvLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "VxAPI.h"

namespace vxdbsrv {

void Log(int level, const char* format, ...) {
  // Statements with many columns are long; log them whole.
  va_list ap, copy;
  va_start(ap, format);
  va_copy(copy, ap);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(n > 0 ? size_t(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, ap);
  va_end(ap);
  InitWatch(kModule, level);
  Watch("%s", text.c_str());
}

void MessageBox(const char* text) {
  Log(400, "%s", text);
  std::fprintf(stderr, "%s: %s\n", kModule, text);
}

}  // namespace vxdbsrv
