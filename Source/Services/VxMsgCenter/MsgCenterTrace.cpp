#include "MsgCenterTrace.h"

#include <cstdarg>

void MsgCenterTrace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  (void)format;  // PENDING: CVxTrace
  va_end(args);
}
