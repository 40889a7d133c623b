#include "VxSettings/WriteTrace.h"

#include <cstdarg>

#include "VxTrace/VxTrace.h"

int WriteTrace(int nBit, const char* format, ...) {
  // Lives in the calling module's memory: that is the module the trace registers.
  static CVxTrace trace;
  va_list ap;
  va_start(ap, format);
  int n = trace.DbgTrace(nBit, format, ap);
  va_end(ap);
  return n;
}
