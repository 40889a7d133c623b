#include "VxSettings/WriteTrace.h"

#include <cstdarg>

#include "VxTrace/VxTrace.h"

namespace {

// Lives in the calling module's memory: that is the module the trace registers.
CVxTrace& ModuleTrace() {
  static CVxTrace trace;
  return trace;
}

}  // namespace

bool WriteTraceOn(int nBit) { return ModuleTrace().IsOn(nBit); }

int WriteTrace(int nBit, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = ModuleTrace().DbgTrace(nBit, format, ap);
  va_end(ap);
  return n;
}
